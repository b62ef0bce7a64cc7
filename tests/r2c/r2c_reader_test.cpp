// The r2c reader through its public face: what a good file gives, read on one thread and
// on two, and what each fault of a bad file says (its kind, line, text and lines).
#include "r2c/r2c_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "r2c/r2c_error.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

const std::string header =
    ":FileType r2c  ASCII  EnSim 1.0\n"  // line 1
    ":Name Rain\n"                       // 2
    ":Projection LatLong\n"              // 3
    ":xOrigin -80.125\n"                 // 4
    ":yOrigin 43.00000000000001\n"       // 5
    ":xCount 3\n"                        // 6
    ":yCount 2\n"                        // 7
    ":xDelta 0.008333333333333333\n"     // 8
    ":yDelta 0.1\n"                      // 9
    ":endHeader\n";                      // 10

// A frame takes its :Frame line, its row lines and :EndFrame; with two row lines, as f1 below, it
// spans four lines.
std::string frame(int number, const std::string& stamp, const std::string& rows) {
  return ":Frame " + std::to_string(number) + " " + std::to_string(number) + " \"" + stamp + "\"\n" + rows +
         ":EndFrame\n";
}

// Options that read on one thread, or that read ahead and count in halves whatever the
// size of the file.
R2cReadOptions options_for(bool threads) {
  R2cReadOptions options;
  options.threads = threads;
  options.read_ahead_min_cells = 0;
  options.read_ahead_min_laps = 0;
  options.split_scan_bytes = 1;
  return options;
}

struct Read {
  std::vector<FrameStamp> stamps;
  std::vector<std::vector<float>> values;
};

Read read_all(R2cReader& reader) {
  Read read;
  // Frames are counted before the loop, as every reading loop in this file does.
  reader.count_frames();
  while (reader.has_next()) {
    const R2cFrame frame = reader.next();
    // The frame number counts frames in reading order from 1, not the number on the :Frame line:
    // the good file's frames are numbered 2, 1 and 4 but come back as 1, 2 and 3.
    EXPECT_EQ(frame.number, static_cast<std::int64_t>(read.stamps.size()) + 1);
    read.stamps.push_back(frame.stamp);
    read.values.emplace_back(frame.values->cells().begin(), frame.values->cells().end());
  }
  return read;
}

TEST(r2c_reader_api, a_good_file_gives_header_count_stamps_and_values_on_one_thread_or_two) {
  test::TempDir dir;
  const std::string path =
      dir.write("good.r2c", header + frame(2, "2018/1/1 23:00:00.000", "1 2 3\n4 5 6\n") +
                                frame(1, "2018/1/2  0:00", "0.5,0.25\t0.125\n-1 1e1 NaN\n") +
                                "  :Frame 3 3 \"2018/1/2 1:00\"\n" +  // indented: counted, never read
                                frame(4, "2018/1/2 2:00", "7 8\n9\n10 11 12\n"))
          .string();
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "two threads" : "one thread");
    R2cReader reader(path, options_for(threads));
    const R2cHeader& h = reader.header();
    EXPECT_EQ(h.name, "Rain");
    EXPECT_EQ(h.projection, "LatLong");
    EXPECT_EQ(h.xcount, 3);
    EXPECT_EQ(h.ycount, 2);
    // xdelta holds the nearest 32-bit float, while exact keeps the full double, which equals
    // 1/120.
    EXPECT_EQ(h.xdelta, std::strtof("0.008333333333333333", nullptr));  // the 32-bit value, correctly rounded
    EXPECT_EQ(h.exact.xdelta, 1.0 / 120);                               // every digit kept
    EXPECT_EQ(h.exact.yorigin, 43.00000000000001);
    EXPECT_EQ(h.exact.xorigin, -80.125);
    // Four frames are counted, the indented frame line among them; numbered_one is the frame whose
    // line carries number 1, the second in the file, stamped 2018/1/2 0:00.
    const R2cFrameCount& count = reader.count_frames();
    EXPECT_EQ(count.frames, 4);
    ASSERT_TRUE(count.numbered_one.has_value());
    EXPECT_EQ(count.numbered_one->stamp(), (FrameStamp{2018, 1, 2, 0}));
    // Before any next(), waiting() holds the first frame in the file, numbered 2.
    EXPECT_EQ(reader.waiting().stamp(), (FrameStamp{2018, 1, 1, 23}));
    const Read read = read_all(reader);
    // The indented frame line is skipped, so three stamps come back.
    EXPECT_EQ(read.stamps, (std::vector<FrameStamp>{{2018, 1, 1, 23}, {2018, 1, 2, 0}, {2018, 1, 2, 2}}));
    ASSERT_EQ(read.values.size(), 3u);
    EXPECT_EQ(read.values[0], (std::vector<float>{1, 2, 3, 4, 5, 6}));
    // The second frame separates values with a comma and a tab as well as blanks, and 1e1 reads as
    // 10; its sixth value is checked apart because NaN never compares equal.
    EXPECT_EQ(std::vector<float>(read.values[1].begin(), read.values[1].begin() + 5),
              (std::vector<float>{0.5f, 0.25f, 0.125f, -1.0f, 10.0f}));
    EXPECT_TRUE(std::isnan(read.values[1][5]));
    EXPECT_EQ(read.values[2], (std::vector<float>{7, 8, 9, 10, 11, 12}));  // row 1 continued on a second line
    EXPECT_EQ(reader.frames_read(), 3);
    EXPECT_FALSE(reader.has_next());
  }
}

// A fault as the reader reports it.
struct Fault {
  r2c_error::kind kind;
  std::int64_t line_number;
  std::string text;
  std::vector<std::string> lines;
};

Fault fault_of(const std::string& path, const R2cReadOptions& options) {
  try {
    // The reader is built inside the try, so faults raised while opening the file or reading its
    // header are caught too.
    R2cReader reader(path, options);
    read_all(reader);
  } catch (const r2c_error& e) {
    return Fault{e.code(), e.line_number(), e.text(), e.lines()};
  }
  ADD_FAILURE() << "no r2c_error for " << path;
  // Without a throw, the failure is recorded and an empty Fault is returned, so every field check
  // fails as well.
  return {};
}

TEST(r2c_reader_api, each_fault_names_its_kind_line_text_and_lines) {
  using kind = r2c_error::kind;
  const std::string f1 = frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n");
  // The header declares 1000 x 1000, that is 1,000,000 values, in a file of only a few dozen
  // characters.
  const std::string large_grid = ":FileType r2c ASCII\n:xCount 1000\n:yCount 1000\n:endHeader\n" + f1;
  struct Case {
    std::string name;
    std::string content;  // empty: no file at all
    Fault expected;
  };
  const std::vector<Case> cases = {
      {"no file",
       "",
       {kind::not_found, 0, "", {"Attempting to open file name ", "F", "but it is not found (in this location)"}}},
      {"header without its end",
       ":FileType r2c ASCII\n:xCount 3\n",
       {kind::header_ends, 3, "", {"ERROR: Premature EndOfFile encountered", "FILE= F", " Stopped in read_r2c @115"}}},
      {"count that is not a number",
       ":FileType r2c ASCII\n:xcount ten\n:endHeader\n",
       {kind::bad_value,
        2,
        "ten",
        {"ERROR: 'ten' is not an integer", "   in line: :xcount ten", "FILE=F",
         "Program aborted: bad value in input file"}}},
      {"another file type",
       ":FileType tb0 ASCII\n:endHeader\n",
       {kind::bad_header_line,
        1,
        ":FileType tb0 ASCII",
        {"ERROR in file: ", "Expected: r2c Found:  tb0", "ERROR parsing F", "   in line: :FileType tb0 ASCII",
         "FILE= F", " Stopped in read_r2c @ 137"}}},
      {"frame line without a time",
       header + f1 + ":Frame 2 2 \"2018/1/1\"\n1 2 3\n4 5 6\n",
       {kind::bad_frame_line,
        15,
        ":Frame 2 2 \"2018/1/1\"",
        {"ERROR parsing F", "   in line: :Frame 2 2 \"2018/1/1\"", "FILE= F", " Stopped in read_r2c @ 208"}}},
      {"frame number that is not one",
       header + f1 + ":Frame two 2 \"2018/1/1 2:00\"\n",
       {kind::bad_value,
        15,
        "two",
        {"ERROR: 'two' is not an integer", "   in line: :Frame two 2 \"2018/1/1 2:00\"", "FILE=F",
         "Program aborted: bad value in input file"}}},
      {"value that is no number",
       header + f1 + frame(2, "2018/1/1 2:00", "1 2 3\n4 5.5.5 6\n"),
       {kind::bad_row,
        17,
        "5.5.5",
        {"ERROR: row 2 of frame 2 of F cannot be read:",
         "value 2 of the row, '5.5.5' on line 17 of the file, is not "
         "a number"}}},
      {"file that ends inside a frame",
       header + f1 + ":Frame 2 2 \"2018/1/1 2:00\"\n1 2 3\n4",
       {kind::bad_row,
        0,
        "",
        {"ERROR: row 2 of frame 2 of F cannot be read:", "the file ends before value 2 of the row"}}},
      {"fields of asterisks",
       header + f1 + frame(2, "2018/1/1 2:00", "1 ****** 3\n4 5 6\n"),
       {kind::bad_row,
        16,
        "******",
        {"ERROR: row 1 of frame 2 of F cannot be read:",
         "value 2 of the row, '******' on line 16 of the file, is not "
         "a number"}}},
      {"grid larger than its file",
       large_grid,
       {kind::grid_beyond_file,
        0,
        "",
        {"ERROR: F declares a grid of 1000 rows x 1000 columns,",
         "more values than its " + std::to_string(large_grid.size()) + " characters can hold",
         " Stopped in read_r2c: grid larger than its file"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    // Empty content writes no file, so the path points to an F that does not exist.
    const std::string path = c.content.empty() ? (dir / "F").string() : dir.write("F", c.content).string();
    for (const bool threads : {false, true}) {
      SCOPED_TRACE(threads ? "two threads" : "one thread");
      R2cReadOptions options = options_for(threads);
      // The name F, not the temporary path, appears in every message line.
      options.name = "F";
      const Fault fault = fault_of(path, options);
      EXPECT_EQ(fault.kind, c.expected.kind);
      EXPECT_EQ(fault.line_number, c.expected.line_number);
      EXPECT_EQ(fault.text, c.expected.text);
      EXPECT_EQ(fault.lines, c.expected.lines);
    }
  }
  test::TempDir dir;
  // The directory exists but cannot be read as a file; default options are used, with only the
  // name set.
  std::filesystem::create_directory(dir / "a_directory");
  R2cReadOptions options;
  options.name = "D";
  EXPECT_EQ(fault_of((dir / "a_directory").string(), options).lines,
            (std::vector<std::string>{"Problems opening file", "D", " Stopped in read_r2c @ 89"}));
}

// The frames before a fault are read; the fault then stands: every later call throws it
// again, and the file is no longer open.
TEST(r2c_reader_api, after_a_fault_every_request_throws_it_again) {
  test::TempDir dir;
  const std::string path =
      dir.write("f.r2c", header + frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n") +
                             frame(2, "2018/1/1 2:00", "1 x 3\n4 5 6\n") + frame(3, "2018/1/1 3:00", "1 2 3\n4 5 6\n"))
          .string();
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "two threads" : "one thread");
    R2cReader reader(path, options_for(threads));
    reader.count_frames();
    // The first frame reads in full; its first cell is 1.
    EXPECT_EQ(reader.next().values->cells()[0], 1.0f);
    // Each of three attempts must throw the same fault: frame 2, row 1, value 2, where the x
    // stands.
    for (int attempt = 0; attempt < 3; ++attempt) {
      try {
        reader.next();
        ADD_FAILURE() << "no error";
      } catch (const r2c_error& e) {
        EXPECT_EQ(e.code(), r2c_error::kind::bad_row);
        EXPECT_EQ(e.frame(), 2);
        EXPECT_EQ(e.row(), 1);
        EXPECT_EQ(e.value(), 2);
      }
      // After the fault, has_next stays false on every attempt.
      EXPECT_FALSE(reader.has_next());
    }
  }
}

// A tool that looks at an output with values that did not fit reads them as NaN, counted
// with their frame, and reads on.
TEST(r2c_reader_api, fields_of_asterisks_can_be_read_as_nan_and_counted) {
  test::TempDir dir;
  // The second row of frame 2 holds a field of six asterisks and a single asterisk, and both
  // count.
  const std::string path = dir.write("f.r2c", header + frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n") +
                                                  frame(2, "2018/1/1 2:00", "1 2 3\n4 ****** *\n") +
                                                  frame(3, "2018/1/1 3:00", "1 2 3\n4 5 6\n"))
                               .string();
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "two threads" : "one thread");
    R2cReadOptions options = options_for(threads);
    // With this option, asterisk fields become NaN instead of raising bad_row.
    options.asterisks_as_nan = true;
    R2cReader reader(path, options);
    reader.count_frames();
    std::vector<AsteriskFields> found;
    std::vector<float> last;
    while (reader.has_next()) {
      const R2cFrame frame = reader.next();
      found.push_back(frame.asterisks);
      if (frame.number == 2) last.assign(frame.values->cells().begin(), frame.values->cells().end());
    }
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].count, 0);
    // Two fields are counted, the first at row 2, value 2; the frames before and after count none.
    EXPECT_EQ(found[1].count, 2);
    EXPECT_EQ(found[1].first_row, 2);
    EXPECT_EQ(found[1].first_value, 2);
    EXPECT_EQ(found[2].count, 0);
    // Cell 3 is the 4 that starts row 2; cells 4 and 5 are the two asterisk fields.
    EXPECT_EQ(last[3], 4.0f);
    EXPECT_TRUE(std::isnan(last[4]) && std::isnan(last[5]));
  }
}

}  // namespace
}  // namespace vrenk
