// The r2c writer through its public face: its header lines, what it writes read back
// through the reader in every layout and with every digit of the header, the file under its
// name only when closed, and the rows formatted on two threads as on one.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "r2c/r2c.hpp"
#include "r2c_files.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

namespace fs = std::filesystem;

// Builds a UTM header for a grid of `rows` by `cols`; note that `ycount` takes the rows and
// `xcount` the columns. The four numbers are given as doubles without text, so the writer picks
// their digits. The header has one attribute, Class 1.
r2c::Header header_of(std::int32_t rows, std::int32_t cols) {
  r2c::Header header;
  header.writtenby = "r2c_writer_test";
  header.name = "Precipitation";
  header.projection = "UTM";
  header.ellipsoid = "GRS80";
  header.zone = 17;
  header.sourcefile = "gauges.csv";
  header.xorigin = r2c::Number(500000.0);
  header.yorigin = r2c::Number(4800000.0);
  header.xdelta = r2c::Number(1000.0);
  header.ydelta = r2c::Number(1000.0);
  header.xcount = cols;
  header.ycount = rows;
  // One attribute of class 1; the golden header shows it as ":AttributeName    1 Class    1".
  header.attributes = {{"Class", 1}};
  return header;
}

// std::tm counts years from 1900 and months from 0, so this is 2024-03-07 09:05. The golden
// header's ":CreationDate       2024-03-07  09:05" line comes from it.
std::tm fixed_time() {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  return t;
}

// Pinning the creation time is what makes the header bytes the same on every run. Every other
// option keeps its default.
r2c::WriteOptions fixed_options() {
  r2c::WriteOptions options;
  options.creation_time = fixed_time();
  return options;
}

// Golden lines end with '|', which keeps their trailing blanks visible.
std::vector<std::string> golden(std::initializer_list<const char*> marked) {
  std::vector<std::string> lines;
  for (std::string line : marked) {
    // The check records a failure but goes on, so a line without its '|' loses its last real
    // character instead.
    EXPECT_EQ(line.back(), '|');
    line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Writes a header-only file (no frames) in the 6-wide, 2-decimal layout and returns its lines. The
// close must come before the read, since the file only takes its name when closed. The temporary
// directory goes away at return, after the read.
std::vector<std::string> written_lines(const r2c::Header& header) {
  test::TempDir dir;
  auto writer = r2c::Writer::create((dir / "h.r2c").string(), header, r2c::Layout::fixed(6, 2), fixed_options());
  writer.close();
  return test::split_lines(test::read_file(dir / "h.r2c"));
}

TEST(r2c_writer, the_header_is_written_in_the_suites_layout) {
  r2c::Header header = header_of(2, 3);
  header.writtenby = "vrenk.exe";
  header.sourcefile = "radcl\\hourly.r2c";
  // Floats given with 6 decimals. 45.1f comes out as 45.099998 because the float nearest 45.1 lies
  // below it.
  header.xorigin = r2c::Number::fixed(-80.125f, 6);
  header.yorigin = r2c::Number::fixed(45.1f, 6);
  header.xdelta = r2c::Number::fixed(0.1f, 6);
  // A number that carries its text is written with that text, as is, right-aligned like the
  // others.
  header.ydelta = r2c::Number(0.0625, "6.25E-2");  // digits as read, written as they are
  header.unitconversion = r2c::Number::fixed(1.5, 6);
  // A keyword longer than the 20-column label field is followed by a single blank, as
  // ":AVeryLongKeywordIndeed x" shows.
  header.keywords = {{":FillMethod", "nearest"}, {":AVeryLongKeywordIndeed", "x"}};
  // Comment values are floats written with 7 decimals; 12345.678f shows its float digits as
  // 12345.6777344.
  header.comments = {{"hourly to daily ratio", 0.25f}, {"second comment", -1.5f}, {"third", 12345.678f}};
  EXPECT_EQ(written_lines(header), golden({
                                       "########################################|",
                                       ":FileType r2c  ASCII  EnSim 1.0         |",
                                       "#                                       |",
                                       "# DataType               2D Rect Cell   |",
                                       "#                                       |",
                                       ":Application             HYVORAND       |",
                                       ":Version                 2.1.23         |",
                                       ":WrittenBy                    vrenk.exe                               |",
                                       ":Weight used                       0|",
                                       ":CreationDate       2024-03-07  09:05|",
                                       "#                                       |",
                                       "#---------------------------------------|",
                                       "#                                       |",
                                       ":Name                         Precipitation                           |",
                                       "#                                       |",
                                       ":Projection         UTM       |",
                                       ":Ellipsoid          GRS80     |",
                                       ":Zone                             17|",
                                       "#                                       |",
                                       ":xOrigin                  -80.125000|",
                                       ":yOrigin                   45.099998|",
                                       "#                                       |",
                                       ":SourceFile                             radcl\\hourly.r2c              |",
                                       "#                                       |",
                                       ":AttributeName    1 Class    1|",
                                       "#                                       |",
                                       ":xCount                            3|",
                                       ":yCount                            2|",
                                       ":xDelta                     0.100000|",
                                       ":yDelta                      6.25E-2|",
                                       "#                                       |",
                                       ":UnitConversion             1.500000|",
                                       ":FillMethod         nearest|",
                                       ":AVeryLongKeywordIndeed x|",
                                       "#                                       |",
                                       "hourly to daily ratio                          0.2500000|",
                                       "second comment                                -1.5000000|",
                                       "third                                      12345.6777344|",
                                       "#                                       |",
                                       ":endHeader                              |",
                                   }));
}

// Only the exact spelling "UTM" brings both the ellipsoid and zone lines, and only "LatLong"
// brings the ellipsoid line. Any other case, a leading blank or an extra letter gives neither. The
// projection itself is padded to 10 columns.
TEST(r2c_writer, the_projection_decides_the_ellipsoid_and_zone_lines) {
  struct Case {
    std::string projection;
    std::vector<std::string> lines;  // from ":Projection" to the "#" before ":xOrigin"
  };
  // The separator line: '#' and 39 blanks, 40 columns in all.
  const std::string hash = "#" + std::string(39, ' ');
  const std::vector<Case> cases = {
      {"UTM",
       {":Projection         UTM       ", ":Ellipsoid          GRS80     ", ":Zone                             17",
        hash}},
      {"LatLong", {":Projection         LatLong   ", ":Ellipsoid          GRS80     ", hash}},
      {"Cartesian", {":Projection         Cartesian ", hash}},
      {"utm", {":Projection         utm       ", hash}},
      {"LATLONG", {":Projection         LATLONG   ", hash}},
      {" UTM", {":Projection          UTM      ", hash}},
      {"UTMX", {":Projection         UTMX      ", hash}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.projection);
    r2c::Header header = header_of(1, 1);
    header.projection = c.projection;
    const auto lines = written_lines(header);
    // Compares the lines from ":Projection" on, then requires ":xOrigin" right after them, so no
    // extra line can slip in between.
    auto at =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(":Projection"); });
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(c.lines.size())), c.lines);
    EXPECT_TRUE((at + static_cast<std::ptrdiff_t>(c.lines.size()))->starts_with(":xOrigin"));
  }
}

// The lines after ":yDelta": a unit conversion only when given and not 0, the comments only
// when there are some, attributes as many as there are.
TEST(r2c_writer, optional_lines_are_written_only_when_given) {
  // ":endHeader" is padded to 40 columns like the other fixed lines.
  const std::string hash = "#" + std::string(39, ' ');
  const std::string end = ":endHeader" + std::string(30, ' ');
  struct Case {
    std::optional<double> unitconversion;
    std::size_t comments;
    std::vector<std::string> tail;
  };
  // 0.0 and -0.0 both count as no unit conversion, like an absent one. A comment block adds its
  // lines followed by one more '#' line; a comment name is padded to 40 columns and its value
  // right-aligned in 16.
  const std::vector<Case> cases = {
      {std::nullopt, 0, {hash, hash, end}},
      {0.0, 0, {hash, hash, end}},
      {-0.0, 1, {hash, hash, "c" + std::string(39, ' ') + "       1.0000000", hash, end}},
      {2.0, 0, {hash, ":UnitConversion             2.000000", hash, end}},
  };
  for (const Case& c : cases) {
    r2c::Header header = header_of(1, 1);
    // Only cases that give a value set the field, so the nullopt case leaves it as `header_of`
    // made it.
    if (c.unitconversion) header.unitconversion = r2c::Number::fixed(*c.unitconversion, 6);
    header.comments.assign(c.comments, r2c::Comment{"c", 1.0f});
    const auto lines = written_lines(header);
    auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(":yDelta"); });
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at + 1, lines.end()), c.tail);
  }
  // With 0 or 2 Class attributes before a non-Class one, each attribute gets its own line in
  // order. A Class line repeats its number after the name; the "rain" line ends at its name.
  for (const std::size_t classes : {0u, 2u}) {
    r2c::Header header = header_of(1, 1);
    header.attributes.clear();
    for (std::size_t k = 1; k <= classes; ++k) header.attributes.push_back({"Class", static_cast<std::int32_t>(k)});
    header.attributes.push_back({"rain", 12});
    const auto lines = written_lines(header);
    std::vector<std::string> attributes;
    for (const std::string& line : lines)
      if (line.starts_with(":AttributeName")) attributes.push_back(line);
    std::vector<std::string> expected;
    if (classes == 2) expected = {":AttributeName    1 Class    1", ":AttributeName    2 Class    2"};
    expected.push_back(":AttributeName   12 rain");
    EXPECT_EQ(attributes, expected);
  }
}

// A header read is written back as it is: the digits of its numbers, its attributes and
// the keywords the library does not know.
TEST(r2c_writer, a_header_read_is_written_back_with_its_digits_and_keywords) {
  test::TempDir dir;
  // Numbers in forms the writer would not choose itself: trailing zeros, an E exponent, a D
  // exponent, and 16 decimals. There is also an unknown keyword with two words and one with no
  // value at all.
  const std::string original =
      ":FileType r2c ASCII\n:Projection LatLong\n:Ellipsoid WGS84\n"
      ":xOrigin -80.12500\n:yOrigin 4.30000000000001E1\n:xCount 2\n:yCount 1\n"
      ":xDelta 1D-1\n:yDelta 0.008333333333333333\n:UnitConversion 0.001\n"
      ":AttributeName 1 Class\n:FillMethod nearest hour\n:Note\n:endHeader\n";
  auto reader = r2c::Reader::open(dir.write("in.r2c", original).string());
  // No options are given, so the creation date is the current time; that is why only chosen lines
  // are checked here and not a golden file.
  auto writer = r2c::Writer::create((dir / "out.r2c").string(), reader.header(), r2c::Layout::fixed(6, 2));
  writer.close();
  const std::string written = test::read_file(dir / "out.r2c");
  // A number's text is right-aligned to end at column 36. A text too long for that starts right
  // after the 20-column label, at column 21.
  for (const char* line : {":xOrigin                   -80.12500", ":yOrigin            4.30000000000001E1",
                           ":xDelta                         1D-1", ":yDelta             0.008333333333333333",
                           ":UnitConversion                0.001", ":AttributeName    1 Class    1",
                           ":FillMethod         nearest hour", ":Note"})
    EXPECT_TRUE(test::has_line(written, line)) << line << "\n" << written;
  const r2c::Header& first = reader.header();
  const r2c::Header back = r2c::Reader::open((dir / "out.r2c").string()).header();
  // A pointer to each Number member, so that one loop checks each one's text and value after the
  // round trip.
  for (const auto field : {&r2c::Header::xorigin, &r2c::Header::yorigin, &r2c::Header::xdelta, &r2c::Header::ydelta}) {
    EXPECT_EQ((back.*field).text(), (first.*field).text());
    EXPECT_EQ((back.*field).value(), (first.*field).value());
  }
  // The unit conversion is optional in the header; here the read gave it, and its text survives as
  // "0.001".
  EXPECT_EQ(back.unitconversion->text(), "0.001");
  EXPECT_EQ(back.keywords, first.keywords);
  EXPECT_EQ(back.attributes, first.attributes);
}

// A number given without its text is written with the digits that read back as the very
// double: a fine grid's far cells stay where the product put them.
TEST(r2c_writer, numbers_without_their_text_read_back_as_the_same_doubles) {
  // Each case lists the ":xDelta" line it expects. A delta of 1/120 needs all 16 decimals to read
  // back as the same double, while 0.5 is held by the layout's 6 decimals and is written with
  // them.
  struct Case {
    double xorigin, yorigin, xdelta, ydelta;
    const char* xdelta_line;
  };
  const Case cases[] = {
      {-125.00416666666666, 24.995833333333334, 1.0 / 120, 1.0 / 120, ":xDelta             0.008333333333333333"},
      {-124.78749996666667, 25.04583333333333, 1.0 / 24, 1.0 / 24, ":xDelta             0.041666666666666664"},
      {0.1, -0.30000000000000004, 0.5, 123456.789, ":xDelta                     0.500000"},  // 6 decimals hold it
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    r2c::Header header = header_of(1, 1);
    header.projection = "LatLong";
    header.xorigin = r2c::Number(c.xorigin);
    header.yorigin = r2c::Number(c.yorigin);
    header.xdelta = r2c::Number(c.xdelta);
    header.ydelta = r2c::Number(c.ydelta);
    auto writer = r2c::Writer::create((dir / "g.r2c").string(), header, r2c::Layout::fixed(6, 2));
    writer.close();
    EXPECT_TRUE(test::has_line(test::read_file(dir / "g.r2c"), c.xdelta_line)) << c.xdelta_line;
    const r2c::Header back = r2c::Reader::open((dir / "g.r2c").string()).header();
    // Exact equality on purpose: the written digits must read back as the very doubles, not as
    // near ones.
    EXPECT_EQ(back.xorigin.value(), c.xorigin);
    EXPECT_EQ(back.yorigin.value(), c.yorigin);
    EXPECT_EQ(back.xdelta.value(), c.xdelta);
    EXPECT_EQ(back.ydelta.value(), c.ydelta);
    // `single()` must give the float of the double that was set.
    EXPECT_EQ(back.xdelta.single(), static_cast<float>(c.xdelta));
  }
}

// Values that every fixed-point layout with at least one decimal holds exactly, and that
// the exponent layouts hold exactly too.
float value_at(int frame, int cell) {
  return static_cast<float>((frame * 7 + cell * 3) % 40) * 0.5f - (cell % 5 == 0 ? 3.0f : 0.0f);
}

// Each layout's frames read back as they were written (the values the layout holds, the
// stamps, the header), through the reader, on one thread and with rows formatted on two.
TEST(r2c_writer, every_layout_reads_back_through_the_reader) {
  using r2c::Layout;
  constexpr std::int32_t rows = 3, cols = 4;
  // Stamps as year, month, day, hour; the last uses hour 24 for the final hour of its day.
  const std::vector<FrameStamp> stamps = {{2018, 1, 5, 3}, {2018, 11, 15, 13}, {2020, 12, 31, 24}};
  // Fixed layouts from 5 wide with 1 decimal up to 40 wide with 20, plus two exponent layouts.
  // Each layout is run once on one thread and once on two.
  const Layout layouts[] = {Layout::fixed(5, 1),     Layout::fixed(5, 2),     Layout::fixed(6, 3),
                            Layout::fixed(7, 4),     Layout::fixed(8, 5),     Layout::fixed(9, 6),
                            Layout::fixed(6, 2),     Layout::fixed(8, 3),     Layout::fixed(8, 2),
                            Layout::exponent(10, 3), Layout::exponent(12, 6), Layout::fixed(40, 20)};
  for (const Layout& layout : layouts) {
    for (const bool threads : {false, true}) {
      SCOPED_TRACE(testing::Message() << "width " << layout.width() << ", digits " << layout.digits()
                                      << (threads ? ", two threads" : ", one thread"));
      test::TempDir dir;
      const std::string path = (dir / "out.r2c").string();
      r2c::WriteOptions options;
      options.threads = threads;
      options.parallel_block_bytes = 1;  // every frame's rows split in two
      auto writer = r2c::Writer::create(path, header_of(rows, cols), layout, options);
      // The writer reports the very layout it was created with.
      EXPECT_EQ(writer.layout(), layout);
      std::vector<float> values(rows * cols);
      for (std::size_t f = 0; f < stamps.size(); ++f) {
        for (int c = 0; c < rows * cols; ++c) values[static_cast<std::size_t>(c)] = value_at(static_cast<int>(f), c);
        writer.write(stamps[f], values);
      }
      EXPECT_EQ(writer.frames_written(), 3);
      // None of these values overflows any of the layouts, so the count stays 0.
      EXPECT_EQ(writer.overflow().count, 0);
      writer.close();

      auto reader = r2c::Reader::open(path);
      EXPECT_EQ(reader.header().name, "Precipitation");
      EXPECT_EQ(reader.header().projection, "UTM");
      EXPECT_EQ(reader.header().zone, 17);
      EXPECT_EQ(reader.header().xcount, cols);
      EXPECT_EQ(reader.header().ycount, rows);
      // Exact equality: 4800000 written without text must read back as the same double.
      EXPECT_EQ(reader.header().yorigin.value(), 4800000.0);
      EXPECT_EQ(reader.header().sourcefile, "gauges.csv");
      // The reader counts the frames before reading them, and gives no frame after the third.
      ASSERT_EQ(reader.frame_count(), 3);
      for (std::size_t f = 0; f < stamps.size(); ++f) {
        const auto frame = reader.next();
        ASSERT_TRUE(frame.has_value());
        EXPECT_EQ(frame->stamp, stamps[f]);
        for (int c = 0; c < rows * cols; ++c)
          ASSERT_EQ(frame->values[static_cast<std::size_t>(c)], value_at(static_cast<int>(f), c))
              << "frame " << f + 1 << " cell " << c;
      }
      EXPECT_FALSE(reader.next().has_value());
    }
  }
}

TEST(r2c_writer, frames_carry_their_number_and_stamp) {
  struct Case {
    FrameStamp stamp;
    std::string line;
  };
  // Frame lines carry the frame number twice, each right-aligned in 10. The stamp follows in
  // quotes: the year in 4, the month and day unpadded, the hour in 2. An all-zero stamp is still
  // written, as "   0/0/0  0:00:00.000".
  const Case cases[] = {
      {{2018, 1, 5, 3}, ":Frame         1         1   \"2018/1/5  3:00:00.000\""},
      {{2018, 11, 15, 13}, ":Frame         2         2   \"2018/11/15 13:00:00.000\""},
      {{2018, 1, 15, 24}, ":Frame         3         3   \"2018/1/15 24:00:00.000\""},
      {{0, 0, 0, 0}, ":Frame         4         4   \"   0/0/0  0:00:00.000\""},
  };
  test::TempDir dir;
  auto writer = r2c::Writer::create((dir / "f.r2c").string(), header_of(2, 3), r2c::Layout::fixed(6, 2));
  // In a 6-wide field with 2 decimals, 1000 needs 7 characters and turns into asterisks. -0.004
  // rounds to "-0.00", and 999.99 just fits.
  const std::vector<float> values = {0.0f, 1.25f, 12.5f, 1000.0f, -0.004f, 999.99f};
  for (const Case& c : cases) writer.write(c.stamp, values);
  writer.close();
  const auto lines = test::split_lines(test::read_file(dir / "f.r2c"));
  std::vector<std::string> frame_lines;
  for (const auto& line : lines)
    if (line.starts_with(":Frame")) frame_lines.push_back(line);
  ASSERT_EQ(frame_lines.size(), std::size(cases));
  for (std::size_t i = 0; i < frame_lines.size(); ++i) EXPECT_EQ(frame_lines[i], cases[i].line);
  // The last frame's two rows of three values, then ":EndFrame". Each value is a blank followed by
  // the layout's 6-wide field.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"   0.00   1.25  12.50", " ******  -0.00 999.99", ":EndFrame"}));
}

// The cells of a frame are the header's rows and columns, or those the options give.
TEST(r2c_writer, frames_have_the_grid_of_the_header_or_of_the_options) {
  test::TempDir dir;
  auto writer = r2c::Writer::create((dir / "f.r2c").string(), header_of(2, 3), r2c::Layout::fixed(6, 2));
  // Five values for a 2 x 3 grid are rejected before anything is counted as written.
  EXPECT_THROW(writer.write(FrameStamp{}, std::vector<float>(5)), std::invalid_argument);
  EXPECT_EQ(writer.frames_written(), 0);
  r2c::Header no_grid = header_of(0, 0);  // a header that declares no grid
  r2c::WriteOptions options;
  options.rows = 1;
  options.cols = 2;
  // A header of 0 x 0 takes its grid from the options, 1 row of 2 values here.
  auto other = r2c::Writer::create((dir / "g.r2c").string(), no_grid, r2c::Layout::fixed(6, 2), options);
  other.write(FrameStamp{2018, 1, 1, 1}, std::vector<float>{1, 2});
  other.close();
  const auto lines = test::split_lines(test::read_file(dir / "g.r2c"));
  // The second-to-last line is the frame's only row; the last is ":EndFrame".
  EXPECT_EQ(lines[lines.size() - 2], "   1.00   2.00");
  // Layout limits: a width of 0, decimals that fill the whole width, an exponent layout with no
  // digits, and a width of 41 are each rejected. A width of 40 is accepted in the read-back test.
  EXPECT_THROW(r2c::Layout::fixed(0, 0), std::invalid_argument);
  EXPECT_THROW(r2c::Layout::fixed(6, 6), std::invalid_argument);
  EXPECT_THROW(r2c::Layout::exponent(12, 0), std::invalid_argument);
  EXPECT_THROW(r2c::Layout::exponent(41, 6), std::invalid_argument);
}

TEST(r2c_writer, the_file_gets_its_name_when_closed_and_a_dropped_one_is_kept_or_removed) {
  test::TempDir dir;
  const std::vector<float> values = {1.0f};
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "removed");
    const fs::path out = dir / (kept ? "kept.r2c" : "removed.r2c");
    // A complete file from an earlier run sits under the final name; it must survive a writer that
    // is dropped unfinished.
    test::write_file(out, "an earlier run's complete file\n");
    {
      r2c::WriteOptions options;
      options.keep_unfinished = kept;
      auto writer = r2c::Writer::create(out.string(), header_of(1, 1), r2c::Layout::fixed(6, 2), options);
      writer.write(FrameStamp{2018, 1, 1, 1}, values);
      // Flushing puts the bytes on disk, so the ".partial" file can be seen to exist before the
      // writer is dropped.
      writer.flush_quietly();
      EXPECT_TRUE(fs::exists(out.string() + ".partial"));
      // The moved-from writer is destroyed at the same brace, so only the moved-to one decides
      // what becomes of the file.
      r2c::Writer moved = std::move(writer);  // a writer moves with its file
      EXPECT_TRUE(moved.is_open());
    }  // dropped without close
    // Dropping an unclosed writer keeps the ".partial" file only when `keep_unfinished` is set.
    // Either way the file under the final name keeps its earlier content.
    EXPECT_EQ(fs::exists(out.string() + ".partial"), kept);
    EXPECT_EQ(test::read_file(out), "an earlier run's complete file\n");
  }
  const fs::path out = dir / "complete.r2c";
  auto writer = r2c::Writer::create(out.string(), header_of(1, 1), r2c::Layout::fixed(6, 2));
  // `path()` is the final name, not the ".partial" one being written.
  EXPECT_EQ(writer.path(), out.string());
  writer.write(FrameStamp{2018, 1, 1, 1}, values);
  // Before `close()` the final name does not exist; after it, that name holds the file and the
  // ".partial" name is gone.
  EXPECT_FALSE(fs::exists(out));
  writer.close();
  EXPECT_FALSE(writer.is_open());
  EXPECT_TRUE(fs::exists(out));
  EXPECT_FALSE(fs::exists(out.string() + ".partial"));
}

// The writer first creates NAME.partial, so the error names that path, and the errno it carries is
// ENOENT for the directory that is not there.
TEST(r2c_writer, a_file_that_cannot_be_created_says_why) {
  test::TempDir dir;
  try {
    r2c::Writer::create((dir / "no_such_directory" / "out.r2c").string(), header_of(1, 1), r2c::Layout::fixed(6, 2));
    ADD_FAILURE() << "created";
  } catch (const file_error& e) {
    EXPECT_EQ(e.code, ENOENT);
    EXPECT_EQ(e.path, (dir / "no_such_directory" / "out.r2c.partial").string());
  }
}

TEST(r2c_writer, write_errors_are_reported_never_dropped) {
  // On systems that have /dev/full, every write to it fails for want of space. The writer is
  // created on it, and the failure must come out of `close()` as file_error rather than be lost.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto writer = r2c::Writer::create("/dev/full", header_of(1, 1), r2c::Layout::fixed(6, 2));
  EXPECT_THROW(writer.close(), file_error);
}

// Fields of asterisks are counted per file, and the first one is located by frame, row and
// value as written.
TEST(r2c_writer, fields_that_do_not_fit_are_counted_and_the_first_located) {
  test::TempDir dir;
  auto writer = r2c::Writer::create((dir / "f.r2c").string(), header_of(2, 3), r2c::Layout::fixed(6, 2));
  // 999.99 and -99.99 are the largest and smallest values with 2 decimals that fit 6 columns, so
  // the first frame has no overflow.
  std::vector<float> values = {999.99f, 1.0f, -99.99f, 0.0f, 2.0f, 0.5f};
  writer.write(FrameStamp{}, values);
  EXPECT_EQ(writer.overflow(), r2c::Overflow{});
  // -100.00 would need 7 columns, like 1000.00.
  values[5] = 1000.0f;
  values[0] = -100.0f;  // first in the next frame: row 1 before row 2
  writer.write(FrameStamp{}, values);
  // A NaN is also written as asterisks and counted.
  values[1] = std::nanf("");
  writer.write(FrameStamp{}, values);
  // 5 fields in all (2 in frame 2 and 3 in frame 3), the first of them in frame 2, row 1, value 1.
  EXPECT_EQ(writer.overflow(), (r2c::Overflow{5, 2, 1, 1}));
  writer.close();
  const auto lines = test::split_lines(test::read_file(dir / "f.r2c"));
  // The third frame's rows: values 0 and 1 (the -100 and the NaN) in asterisks, then value 5 (the
  // 1000).
  EXPECT_EQ(lines[lines.size() - 3], " ****** ****** -99.99");
  EXPECT_EQ(lines[lines.size() - 2], "   0.00   2.00 ******");
}

// Large frames are formatted a buffer at a time on two threads. The file must get the same
// bytes, its buffer written out before the same rows (what is on the disk after each frame
// tells), and fields that do not fit must be counted and located as one thread does, for
// every layout, rows that wrap after 9999 values, and blocks split at any size.
TEST(r2c_writer, rows_formatted_on_two_threads_are_what_one_thread_writes) {
  // What one run leaves: the final text, the ".partial" size after each frame, and the overflow
  // record.
  struct Written {
    std::string text;
    std::vector<std::uintmax_t> on_disk;  // after each frame
    r2c::Overflow overflow;
  };
  test::TempDir dir;
  // Writes the same cells as three frames and records the ".partial" size after each write, so
  // both modes must have put the same bytes on disk at the same points. The fixed creation time
  // keeps the header bytes equal across runs.
  const auto write = [&](const std::string& name, bool parallel, std::size_t block_bytes, r2c::Layout layout,
                         const std::vector<float>& cells, std::int32_t rows, std::int32_t cols) {
    r2c::WriteOptions options;
    options.threads = parallel;
    options.parallel_block_bytes = block_bytes;
    options.creation_time = fixed_time();
    const std::string path = (dir / name).string();
    auto writer = r2c::Writer::create(path, header_of(rows, cols), layout, options);
    Written written;
    for (std::int32_t frame_no = 1; frame_no <= 3; ++frame_no) {
      writer.write(FrameStamp{2018, 1, 1, frame_no}, cells);
      written.on_disk.push_back(fs::file_size(path + ".partial"));
    }
    written.overflow = writer.overflow();
    writer.close();
    written.text = test::read_file(path);
    return written;
  };
  struct Shape {
    int rows, cols;
  };
  // 300 rows of 1000 values, and 25 rows of 10001 values, which wrap after 9999 values as the
  // comment above says.
  for (const Shape shape : {Shape{300, 1000}, Shape{25, 10001}}) {
    std::vector<float> cells(static_cast<std::size_t>(shape.rows) * static_cast<std::size_t>(shape.cols));
    std::uint32_t seed = 12345;
    for (float& value : cells) {
      // A 32-bit linear congruential step, wrapping through unsigned overflow, so every run gets
      // the same cells. About a quarter of the cells get (seed >> 12) / 65536, a value from 0 to
      // below 16; the rest are 0.
      seed = seed * 1664525u + 1013904223u;
      value = seed % 4 == 0 ? static_cast<float>(seed >> 12) / 65536.0f : 0.0f;
    }
    // Fields that do not fit, the first of them late in the frame.
    cells[static_cast<std::size_t>(shape.rows - 2) * static_cast<std::size_t>(shape.cols) + 6] = 1000.0f;
    // A NaN opens the last row; it always prints as asterisks, so each layout has at least one
    // field that does not fit.
    cells[static_cast<std::size_t>(shape.rows - 1) * static_cast<std::size_t>(shape.cols)] = std::nanf("");
    for (const r2c::Layout layout :
         {r2c::Layout::fixed(6, 2), r2c::Layout::fixed(6, 3), r2c::Layout::exponent(10, 3)}) {
      SCOPED_TRACE(testing::Message() << shape.rows << " x " << shape.cols << ", width " << layout.width());
      // The one-thread result, with a block size of 0, that every two-thread run must match.
      const Written one_thread = write("one.r2c", false, 0, layout, cells, shape.rows, shape.cols);
      EXPECT_GT(one_thread.overflow.count, 0);
      // Blocks of 1 byte and of 64 KiB: the rows split at every size, and at few places.
      for (const std::size_t block_bytes : {std::size_t{1}, std::size_t{64} << 10}) {
        SCOPED_TRACE(block_bytes);
        const Written two_threads = write("two.r2c", true, block_bytes, layout, cells, shape.rows, shape.cols);
        // EXPECT_TRUE on `==` keeps a failure from printing the two large texts.
        EXPECT_TRUE(two_threads.text == one_thread.text);
        EXPECT_EQ(two_threads.on_disk, one_thread.on_disk);
        EXPECT_EQ(two_threads.overflow, one_thread.overflow);
      }
    }
  }
}

}  // namespace
}  // namespace vrenk
