// What a header and a ":Frame" line give, read through the reader's public face: each
// keyword's field, the keywords the library does not know kept as they stand, the time
// stamps, and the faults of a value that is no number.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "r2c/r2c.hpp"
#include "r2c_files.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

// The header of a file made of `lines` and ":endHeader"; the warnings said meanwhile.
r2c::Header header_of(const std::string& lines, std::vector<std::string>* warnings = nullptr) {
  test::TempDir dir;
  r2c::ReadOptions options;
  options.name = "h.r2c";
  if (warnings != nullptr) options.warning = [warnings](std::string_view line) { warnings->emplace_back(line); };
  return r2c::Reader::open(dir.write("h.r2c", lines + ":endHeader\n").string(), options).header();
}

TEST(r2c_header, keywords_set_their_fields) {
  using Field = std::function<std::string(const r2c::Header&)>;
  const Field xcount = [](const r2c::Header& h) { return std::to_string(h.xcount); };
  const Field name = [](const r2c::Header& h) { return h.name; };
  const auto number = [](r2c::Number r2c::Header::*field) {
    return [field](const r2c::Header& h) {
      const r2c::Number& n = h.*field;
      return n.text() + " " + std::to_string(n.value()) + " " + std::to_string(n.single());
    };
  };
  struct Case {
    std::string line;
    Field field;
    std::string expected;
  };
  const Case cases[] = {
      {":xCount 100", xcount, "100"},
      {":XCOUNT 100", xcount, "100"},
      {" \t :XCount\t 7", xcount, "7"},   // indented with blanks and a tab
      {":xcount2 5", xcount, "0"},        // matches only as a whole word
      {":xcount 2004,", xcount, "2004"},  // a comma ends a free-format number
      {":ycount -3", [](const r2c::Header& h) { return std::to_string(h.ycount) + " " + std::to_string(h.rows()); },
       "-3 0"},
      {":zone 17", [](const r2c::Header& h) { return std::to_string(h.zone); }, "17"},
      {":yOrigin 45.5", number(&r2c::Header::yorigin), "45.5 45.500000 45.500000"},
      {":xdelta 1.5D-1", number(&r2c::Header::xdelta), "1.5D-1 0.150000 0.150000"},
      {":xOrigin 0.1,", number(&r2c::Header::xorigin), "0.1 0.100000 0.100000"},
      {":UnitConversion 2.5 mm",
       [](const r2c::Header& h) { return h.unitconversion ? h.unitconversion->text() : std::string("none"); }, "2.5"},
      {":angle .5", number(&r2c::Header::angle), ".5 0.500000 0.500000"},
      {":FileType r2c Ascii EnSim 1.0",
       [](const r2c::Header& h) { return h.filetype + "/" + std::to_string(h.fileformat); }, "r2c/0"},
      {":filetype r2c BINARY", [](const r2c::Header& h) { return std::to_string(h.fileformat); }, "1"},
      {":Name \"Hourly precipitation\" rest", name, "Hourly"},
      {":Name rain,snow", name, "rain"},
      {":Name a/b", name, "a"},
      {":Name " + std::string(70, 'n'), name, std::string(64, 'n')},
      {":Projection LatLong", [](const r2c::Header& h) { return h.projection; }, "LatLong"},
      {":Ellipsoid GRS80", [](const r2c::Header& h) { return h.ellipsoid; }, "GRS80"},
      {":Version 2.1.23", [](const r2c::Header& h) { return h.version; }, "2.1.23"},
      {":Version 12345678901234567890", [](const r2c::Header& h) { return h.version; }, "1234567890123456"},
      {":CreationDate 2018-01-05  12:00", [](const r2c::Header& h) { return h.creationdate; }, "2018-01-05"},
      {":Application HYVORAND", [](const r2c::Header& h) { return h.application; }, "HYVORAND"},
      {":WrittenBy vrenk", [](const r2c::Header& h) { return h.writtenby; }, "vrenk"},
      {":DataType 2D", [](const r2c::Header& h) { return h.datatype; }, "2D"},
      {":SurveyDate 2018/01/05", [](const r2c::Header& h) { return h.surveydate; }, "2018"},
      {":SurveyTime 12:00", [](const r2c::Header& h) { return h.surveytime; }, "12:00"},
      {":SourceFile data\\hourly.r2c", [](const r2c::Header& h) { return h.sourcefile; }, "data\\hourly.r2c"},
      {":SourceFile", [](const r2c::Header& h) { return h.sourcefile; }, ""},  // no value: no fault
      {":AttributeName 1 precipitation",
       [](const r2c::Header& h) {
         return std::to_string(h.attributes.size()) + " " + std::to_string(h.attributes.at(0).number) + " " +
                h.attributes.at(0).name;
       },
       "1 1 precipitation"},
      {":AttributeName +3 \"Class two\"",
       [](const r2c::Header& h) { return std::to_string(h.attributes.at(0).number) + " " + h.attributes.at(0).name; },
       "3 Class"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> warnings;
    const r2c::Header header = header_of(c.line + "\n", &warnings);
    EXPECT_EQ(c.field(header), c.expected);
    EXPECT_TRUE(warnings.empty());
  }
}

// Keywords of other applications are kept in order, as they stand, to be written back;
// the ":Weight used 0" line that the writer writes itself is not.
TEST(r2c_header, keywords_the_library_does_not_know_are_kept_in_order) {
  const r2c::Header header = header_of(":Weight used 0\n:Note  two  words \n#\n:FillMethod\tnearest\n:Empty\n");
  EXPECT_EQ(header.keywords,
            (std::vector<r2c::Keyword>{{":Note", "two  words"}, {":FillMethod", "nearest"}, {":Empty", ""}}));
  const r2c::Header fresh;
  EXPECT_EQ(header.name, fresh.name);
  EXPECT_EQ(header.filetype, "Unknown");
  EXPECT_EQ(header.projection, "Cartesian");
  EXPECT_FALSE(header.unitconversion.has_value());
  EXPECT_TRUE(header.attributes.empty());
}

TEST(r2c_header, lists_keep_1000_entries_and_count_the_rest) {
  std::string lines;
  for (int k = 1; k <= 1003; ++k)
    lines += ":AttributeName " + std::to_string(k) + " Class\n:Note" + std::to_string(k) + "\n";
  std::vector<std::string> warnings;
  const r2c::Header header = header_of(lines, &warnings);
  ASSERT_EQ(header.attributes.size(), 1000u);
  EXPECT_EQ(header.attributes.back().number, 1000);
  EXPECT_EQ(header.attributes_dropped, 3);
  ASSERT_EQ(header.keywords.size(), 1000u);
  EXPECT_EQ(header.keywords.back().name, ":Note1000");
  EXPECT_EQ(header.keywords_dropped, 3);
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "WARNING: more than 1000 :AttributeName lines in h.r2c; the extra ones are ignored"});
}

// Without ":endHeader" the header ends at the first line that is neither blank, a comment
// nor a keyword line; a ":Frame" line before it is the first frame, though only the frame
// lines after the header are counted.
TEST(r2c_header, the_header_ends_at_the_first_data_line_without_end_header) {
  test::TempDir dir;
  const std::string path = dir.write("h.r2c",
                                     "# comment\n\n  :XCOUNT 3\n\t:ycount 2\n:Frame 1 1 \"2018/1/1 1:00\"\n"
                                     " 1 2 3\n4 5 6\n:EndFrame\n:Frame 2 2 \"2018/1/1 2:00\"\n7 8 9\n1 2 3\n")
                               .string();
  auto reader = r2c::Reader::open(path);
  EXPECT_EQ(reader.header().xcount, 3);
  EXPECT_TRUE(reader.header().keywords.empty());
  EXPECT_EQ(reader.frame_count(), 1);
  const test::ReadFrames read = test::read_all(reader);
  EXPECT_EQ(read.values, (std::vector<std::vector<float>>{{1, 2, 3, 4, 5, 6}, {7, 8, 9, 1, 2, 3}}));
}

// The time stamp of a ":Frame" line as the count and then the reading take it: a date and
// a time, the minutes and the rest not kept. A stamp without a date takes the date the
// reader held: none, after the frame before it was read.
TEST(r2c_frame_line, stamps_give_date_and_hour) {
  struct Case {
    std::string stamp;
    FrameStamp expected;
  };
  const Case cases[] = {
      {"2018/01/05 03:00:00.000", {2018, 1, 5, 3}},
      {"2018/1/5  3:00:00.000", {2018, 1, 5, 3}},
      {"2018/1/5 3:00", {2018, 1, 5, 3}},
      {"2018/1/5\t3:00", {2018, 1, 5, 3}},
      {" 2018 / 1 / 5 \t 24:00:00", {2018, 1, 5, 24}},
      {"2018/12/31 13:", {2018, 12, 31, 13}},
      {"13:00", {0, 0, 0, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    test::TempDir dir;
    const std::string path =
        dir.write("f.r2c", test::r2c_header + test::r2c_frame(1, "1999/9/9 9:00", "1 2 3\n4 5 6\n") +
                               test::r2c_frame(7, c.stamp, "1 2 3\n4 5 6\n"))
            .string();
    auto reader = r2c::Reader::open(path);
    ASSERT_TRUE(reader.next().has_value());
    EXPECT_EQ(reader.upcoming(), (r2c::FrameLine{c.expected, 7, 7}));
    EXPECT_EQ(reader.next()->stamp, c.expected);
  }
}

// A ":Frame" line that lacks its words or the parts of its stamp is no frame line; a piece
// that is no whole number is a bad number of that line.
TEST(r2c_frame_line, lines_without_their_parts_are_faults) {
  struct Case {
    std::string value;  // after ":Frame "
    r2c::error::kind kind;
    std::string text;
  };
  using kind = r2c::error::kind;
  const Case cases[] = {
      {"1 1 \"2018/1/5\"", kind::bad_frame_line, ""},     // no time
      {"1 1 \"2018/1/5 3\"", kind::bad_frame_line, ""},   // hour without ':'
      {"1 1 \"2018/1 3:00\"", kind::bad_frame_line, ""},  // no second '/'
      {"1 1 \"2018/1/5   \"", kind::bad_frame_line, ""},
      {"1 1 2018/1/5 3:00:00.000", kind::bad_frame_line, ""},  // unquoted stamp is cut at the blank
      {"1 1", kind::bad_frame_line, ""},
      {"", kind::bad_frame_line, ""},
      {"x 1 \"2018/1/5 3:00\"", kind::bad_number, "x"},
      {"1 1.5 \"2018/1/5 3:00\"", kind::bad_number, "1.5"},
      {"1 1 \"2018/Jan/5 3:00\"", kind::bad_number, "Jan"},
      {"1 1 \"/1/5 3:00\"", kind::bad_number, ""},
      {"1 1 \"2018/1/5 3h:00\"", kind::bad_number, "3h"},
      {"1 1 \"2018/1/5x 3:00\"", kind::bad_number, "5x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    test::TempDir dir;
    const std::string path = dir.write("f.r2c", test::r2c_header + ":Frame " + c.value + "\n1 2 3\n4 5 6\n").string();
    auto reader = r2c::Reader::open(path);
    try {
      reader.frame_count();
      ADD_FAILURE() << "no error";
    } catch (const r2c::error& e) {
      EXPECT_EQ(e.code(), c.kind);
      EXPECT_EQ(e.text(), c.text);
      EXPECT_EQ(e.line_number(), 11);
      EXPECT_EQ(e.keyword(), ":Frame");
    }
  }
}

// Words after the stamp are not read; a frame line as long as the reader takes is read.
TEST(r2c_frame_line, words_after_the_stamp_are_ignored) {
  test::TempDir dir;
  const std::string path =
      dir.write("f.r2c", test::r2c_header + ":Frame  12\t7 \"2018/1/5 13:00:00.000\" extra words\n1 2 3\n4 5 6\n")
          .string();
  auto reader = r2c::Reader::open(path);
  EXPECT_EQ(reader.upcoming(), (r2c::FrameLine{{2018, 1, 5, 13}, 12, 7}));
}

}  // namespace
}  // namespace vrenk
