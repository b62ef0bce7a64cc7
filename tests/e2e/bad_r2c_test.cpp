// Broken r2c input files through the whole program: every stop of the r2c reader, with the
// console's last lines and the debug log; inputs that the reader takes without a stop, and
// values that are not finite.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "e2e/bad_input.hpp"

namespace vrenk {
namespace {

using test::FixtureProject;
using test::frame_line;
using test::january_stamp;
using test::r2c_header;
using test::RunCase;
using Lines = std::vector<std::string>;

// Returns a setup step that replaces the valid project's hourly r2c file with `text`; the lambda
// captures the text by value, so the step stays usable after the argument is gone.
std::function<void(FixtureProject&)> hourly(const std::string& text) {
  return [text](FixtureProject& project) { project.dir().write("radcl/hourly_met.r2c", text); };
}
// Same as hourly, for the daily r2c file.
std::function<void(FixtureProject&)> daily(const std::string& text) {
  return [text](FixtureProject& project) { project.dir().write("radcl/daily_met.r2c", text); };
}

// A 2 x 2 file with one frame at hour 1 of the event.
std::string one_frame(const std::string& header_extra = {}) {
  // Passes `header_extra` into the header, so each case breaks a single header line while the rest
  // of the file stays readable: two rows of two values under one frame line, closed by :EndFrame.
  return r2c_header(2, 2, header_extra) + frame_line(1, january_stamp(1, 1)) + "1.0 2.0\n3.0 4.0\n:EndFrame\n";
}

// The console's last four lines when the reader cannot parse a header or frame line. `at` is the
// stop message. The "FILE= " spacing differs from bad_value's "FILE=" and is compared character
// for character.
std::vector<std::string> parse_error(const std::string& name, const std::string& line, const std::string& at) {
  return {"ERROR parsing " + name, "   in line: " + line, "FILE= " + name, at};
}

// The console's last four lines when a single token fails to convert. For example, ":xCount 2x"
// gives "ERROR: '2x' is not an integer".
std::vector<std::string> bad_value(const std::string& name, const std::string& line, const std::string& text,
                                   const std::string& expected) {
  return {"ERROR: '" + text + "' is not " + expected, "   in line: " + line, "FILE=" + name,
          "Program aborted: bad value in input file"};
}

// The console's last lines when a frame's values run out. The column is one past the last value of
// a row: with the default 2 columns it reads "column=  3", and with 40 columns it reads "column=
// 41". The cases pass unit 295 for the hourly file and 298 for the daily one.
std::vector<std::string> data_read_failed(int row, int unit, const std::string& name, int columns = 2) {
  return {" frameHour 1",
          " last data read:",
          " row   =  " + std::to_string(row) + "  column=  " + std::to_string(columns + 1),
          " unit number  " + std::to_string(unit),
          " file name    " + name,
          "",
          " program aborted - read_r2c @ 364"};
}

// Appends each of `rest` after a copy of `first`, in argument order, through a fold over the comma
// operator. It puts a message specific to the reader before the lines of parse_error.
template <typename... Parts>
std::vector<std::string> joined(const std::vector<std::string>& first, const Parts&... rest) {
  std::vector<std::string> all = first;
  (all.insert(all.end(), rest.begin(), rest.end()), ...);
  return all;
}

// Paths relative to the project, the same ones hourly() and daily() write, used inside the
// expected messages.
const std::string hourly_name = "radcl/hourly_met.r2c";
const std::string daily_name = "radcl/daily_met.r2c";

TEST(bad_r2c, every_stop_ends_with_its_message_and_a_complete_debug_log) {
  // A frame line with no :EndFrame; the cases below add rows right after it.
  const std::string first_frame = ":Frame 1 1 \"2018/01/01 01:00:00.000\"";
  // The header declares 4000 x 4000 = 16,000,000 values, but the file is only a few hundred
  // characters. The expected message quotes this string's size, so the size is taken from the
  // string itself.
  const std::string small_file_of_large_grid = r2c_header(4000, 4000) + first_frame + "\n1 2\n3 4\n";
  // Each case holds a name, a setup that changes the valid project, the console's expected last
  // lines, and the expected debug-log ending, given by a helper, by explicit lines or as
  // std::nullopt.
  const std::vector<RunCase> cases = {
      {"hourly file missing",
       [](FixtureProject& p) { std::filesystem::remove(p.path() / "radcl/hourly_met.r2c"); },
       {"Attempting to open file name ", hourly_name, "Fln number   65", "Unit number  295",
        "but it is not found (in this location)", "Program aborted in read_r2c @ 95"},
       test::pdl_read_end()},
      {"daily file is a directory",
       [](FixtureProject& p) {
         // The file is removed first, because create_directory cannot turn an existing regular
         // file into a directory. The path then exists but cannot be opened as a file.
         std::filesystem::remove(p.path() / "radcl/daily_met.r2c");
         std::filesystem::create_directory(p.path() / "radcl/daily_met.r2c");
       },
       {"Finished reading the header in  " + hourly_name, "Problems opening file", daily_name,
        " Stopped in read_r2c @ 89"},
       test::pdl_read_end()},
      {"empty daily file",
       daily(""),
       {"Opened unit 298  filename   " + daily_name, "ERROR: Premature EndOfFile encountered", "FILE= " + daily_name,
        " Stopped in read_r2c @115"},
       test::pdl_read_end()},
      {"header without :endHeader",
       daily("# grid\n:xCount 2\n\n:yCount 2\n"),
       {"ERROR: Premature EndOfFile encountered", "FILE= " + daily_name, " Stopped in read_r2c @115"},
       test::pdl_read_end()},
      {"count without a value", hourly(one_frame(":yCount\n")),
       parse_error(hourly_name, ":yCount", " Stopped in read_r2c @ 137"), test::pdl_read_end()},
      {"file type in capitals", hourly(one_frame(":FileType R2C ASCII\n")),
       joined({"ERROR in file: ", "Expected: r2c Found:  R2C"},
              parse_error(hourly_name, ":FileType R2C ASCII", " Stopped in read_r2c @ 137")),
       test::pdl_read_end()},
      {"file format neither ascii nor binary", hourly(one_frame("\t:filetype r2c text\n")),
       joined({" Stopped: invalid file format"},
              parse_error(hourly_name, ":filetype r2c text", " Stopped in read_r2c @ 137")),
       test::pdl_read_end()},
      {"file type without a format", hourly(one_frame(":FileType r2c\n")),
       parse_error(hourly_name, ":FileType r2c", " Stopped in read_r2c @ 137"), test::pdl_read_end()},
      {"attribute number not a number", hourly(one_frame(":AttributeName x1 Class\n")),
       joined({"Read 'x1' but expected a number"},
              parse_error(hourly_name, ":AttributeName x1 Class", " Stopped in read_r2c @ 137")),
       test::pdl_read_end()},
      {"attribute without a name", hourly(one_frame(":AttributeName 1\n")),
       parse_error(hourly_name, ":AttributeName 1", " Stopped in read_r2c @ 137"), test::pdl_read_end()},
      {"count not a number", hourly(one_frame(":xCount 2x\n")),
       bad_value(hourly_name, ":xCount 2x", "2x", "an integer"), test::pdl_read_end()},
      {"delta not a number", daily(one_frame(":yDelta 0.05.0\n")),
       bad_value(daily_name, ":yDelta 0.05.0", "0.05.0", "a real number"), test::pdl_read_end()},

      // Frame lines, parsed by the frame count scan.
      {"frame line without a stamp", hourly(r2c_header(2, 2) + ":Frame 1 1\n1 2\n3 4\n"),
       parse_error(hourly_name, ":Frame 1 1", " Stopped in read_r2c @ 208"), test::pdl_read_end()},
      {"stamp without a time", hourly(r2c_header(2, 2) + ":Frame 1 1 \"2018/01/01\"\n1 2\n3 4\n"),
       parse_error(hourly_name, ":Frame 1 1 \"2018/01/01\"", " Stopped in read_r2c @ 208"), test::pdl_read_end()},
      {"stamp with one slash", hourly(r2c_header(2, 2) + ":Frame 1 1 \"2018/01 01:00:00.000\"\n1 2\n3 4\n"),
       parse_error(hourly_name, ":Frame 1 1 \"2018/01 01:00:00.000\"", " Stopped in read_r2c @ 208"),
       test::pdl_read_end()},
      {"frame number not a number", hourly(r2c_header(2, 2) + ":Frame one 1 \"2018/01/01 01:00\"\n1 2\n3 4\n"),
       bad_value(hourly_name, ":Frame one 1 \"2018/01/01 01:00\"", "one", "an integer"), test::pdl_read_end()},
      {"stamp hour not a number", hourly(r2c_header(2, 2) + ":Frame 1 1 \"2018/01/01 1h:00\"\n1 2\n3 4\n"),
       bad_value(hourly_name, ":Frame 1 1 \"2018/01/01 1h:00\"", "1h", "an integer"), test::pdl_read_end()},
      {"line of 64 MB after the first frame",
       daily(one_frame() + std::string(std::size_t{64} << 20, ' ') + "\n" + frame_line(2, january_stamp(2, 1))),
       {"ERROR: Premature EndOfFile encountered", "FILE= " + daily_name, "frame count = 1",
        "last line read:", ":EndFrame", " Stopped in read_r2c @ 186"},
       test::pdl_read_end()},

      // Frame data, read hour by hour.
      {"file ends inside a frame", daily(r2c_header(2, 2) + first_frame + "\n8 2\n"),
       data_read_failed(2, 298, daily_name), test::first_hour_lines()},
      {"row ends early and the next line is :EndFrame", daily(r2c_header(2, 2) + first_frame + "\n8 2\n2\n:EndFrame\n"),
       data_read_failed(2, 298, daily_name), test::first_hour_lines()},
      {"value not a number", hourly(r2c_header(2, 2) + first_frame + "\n1 x\n3 4\n"),
       data_read_failed(1, 295, hourly_name),
       // The daily frame of hour 1 is read before the hourly one.
       Lines{"read_r2c: Closed unit  298  Filename=   " + daily_name,
             "     daily    2018       1       1       0       0       0    0.00    8.00", ""}},
      {"file without frames", hourly(r2c_header(2, 2)), data_read_failed(1, 295, hourly_name),
       Lines{"read_r2c: Closed unit  298  Filename=   " + daily_name,
             "     daily    2018       1       1       0       0       0    0.00    8.00", ""}},
      // More values than the file has characters: within the run's grid the frame read
      // finds the data missing; beyond it, the grid is refused before its buffer is made.
      {"file without frames, grid as large as the run's",
       [](FixtureProject& p) {
         // Makes the run's grid 40 x 40 to match the header below. Its 1600 values fit the run's
         // grid, so the reader gets as far as the frame read, which reports column 41.
         p.write_pdl(40, 40);
         p.dir().write("radcl/hourly_met.r2c", r2c_header(40, 40));
       },
       data_read_failed(1, 295, hourly_name, 40), std::nullopt},
      {"grid beyond the run's and beyond the file",
       hourly(small_file_of_large_grid),
       {"ERROR: radcl/hourly_met.r2c declares a grid of 4000 rows x 4000 columns,",
        "more values than its " + std::to_string(small_file_of_large_grid.size()) + " characters can hold",
        " Stopped in read_r2c: grid larger than its file"},
       test::pdl_read_end()},
      {"counts of two billion",
       hourly(r2c_header(2000000000, 2000000000) + first_frame + "\n"),
       {"No problem if intended - eg for Grib2 files", "Error with allocation of inarray in read_r2c"},
       test::pdl_read_end()},
  };
  // The cases are checked one after another through test::expect_run.
  for (const RunCase& run_case : cases) test::expect_run(run_case);
}

// NaN and infinity are read as values. A cell whose hourly sum is not a number (cells 1
// and 4) keeps its hourly values (ratio 1); an infinite daily value (cell 2) makes every
// merged value of its cell infinite; an infinite hourly value (cell 5) gives the ratio 0
// and, at its own hour, 0 x infinity, not a number. Values that do not fit the output
// field are written as a field of '*'.
TEST(bad_r2c, values_that_are_not_finite_end_normally_and_are_written_as_stars) {
  // A project of its own, apart from the cases of the test above.
  FixtureProject project;
  test::write_valid_project(project);
  // Narrows the run's grid to one row of five cells, matching both r2c files below.
  project.write_pdl(5, 1);
  // Three hourly frames at hours 1 to 3 of day 1. Cell 3 stays finite as a control: hourly 1 + 1 +
  // 1 = 3 against daily 3 gives ratio 1, hence 1.00 in each frame. Cell 5 sums to infinity, so its
  // ratio is 6 / inf = 0: 0.00 at hours 1 and 3, and 0 x inf at hour 2.
  project.dir().write("radcl/hourly_met.r2c", r2c_header(5, 1) + frame_line(1, january_stamp(1, 1)) + "1 1 1 1 1\n" +
                                                  frame_line(2, january_stamp(1, 2)) + "NaN 1 1 Infinity Infinity\n" +
                                                  frame_line(3, january_stamp(1, 3)) + "1 2 1 -inf 1\n");
  // A single daily frame at hour 1. "Inf" here, "Infinity" and "-inf" above, and "NaN": every one
  // of these spellings must be read as a value for the run to end normally.
  project.dir().write("radcl/daily_met.r2c", r2c_header(5, 1) + frame_line(1, january_stamp(1, 1)) + "4 Inf 3 6 6\n");
  const test::ProgramResult result = test::run_program(project.path());
  // ASSERT rather than EXPECT, so the output file is not read after a failed run; the console is
  // shown on failure.
  ASSERT_EQ(result.exit_status, 0) << result.console;
  EXPECT_EQ(test::split_lines(result.console).back(), "Normal end");

  // With a one-row grid, the line right after each :Frame line holds the whole frame.
  std::vector<std::string> rows;
  const std::vector<std::string> output = test::split_lines(test::read_file(project.path() / "radcl/merged_met.r2c"));
  // The bound i + 1 < size keeps output[i + 1] in range when the file's last line is a :Frame
  // line.
  for (std::size_t i = 0; i + 1 < output.size(); ++i)
    if (output[i].starts_with(":Frame")) rows.push_back(output[i + 1]);
  // One row per hourly frame, in order. A value that is not finite fills its field with '*' and
  // keeps the field's width, so the columns stay aligned.
  EXPECT_EQ(rows, (Lines{"   1.00 ******   1.00   1.00   0.00", " ****** ******   1.00 ****** ******",
                         "   1.00 ******   1.00 ******   0.00"}));
  // The centre cell is cell 2: daily infinity, hourly sum 4.
  EXPECT_EQ(test::split_lines(test::read_file(project.path() / "debug/vrenk_daily_vs_hrly.txt")).front(), "24 inf 4.0");
}

}  // namespace
}  // namespace vrenk
