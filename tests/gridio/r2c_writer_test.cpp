#include "gridio/r2c_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using test::split_lines;

constexpr std::int32_t unit = 40;
constexpr std::int32_t fln_no = 10;

// Golden lines end with '|', which keeps their trailing blanks visible.
std::vector<std::string> golden(std::initializer_list<const char*> marked) {
  std::vector<std::string> lines;
  for (std::string line : marked) {
    EXPECT_EQ(line.back(), '|');
    line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A project directory with the output named in slot 10 and the run's usual header settings.
struct r2c_writer : ::testing::Test {
  r2c_writer() : cwd(dir.path()) {
    captured.open_debug_files(dir.path());
    run.fln.set(fln_no, "out.r2c");
    run.out_header = {"vrenk.exe", "Precipitation", "UTM", "GRS80", 17, "radcl\\hourly.r2c", 1.5f};
    run.geometry = {-80.125f, 45.1f, 0.1f, 0.0625f, 3, 2};
    run.comments.allocated = true;
    run.comments.hdrcomments = {"hourly to daily ratio", "second comment", "third", "unused"};
    run.comments.hdrcomment_values = {0.25f, -1.5f, 12345.678f, 0.0f};
    run.comments.hdrcomment_count = 3;
    std::tm fixed{};
    fixed.tm_year = 2024 - 1900;
    fixed.tm_mon = 2;
    fixed.tm_mday = 7;
    fixed.tm_hour = 9;
    fixed.tm_min = 5;
    state.fixed_creation_time = fixed;
    run.outarray.create(2, 3);
  }

  void header() { write_r2c(run, state, unit, fln_no, 9000, 1, 0, 0, 1); }
  void frame(std::int32_t frame_no, std::int32_t no_frames = 9000) {
    write_r2c(run, state, unit, fln_no, no_frames, 0, frame_no, 0, 9);
  }
  std::vector<std::string> output() {
    state.close_all();
    return split_lines(test::read_file(dir / "out.r2c"));
  }
  std::vector<std::string> console() {
    auto lines = split_lines(captured.console());
    captured.out.str("");
    return lines;
  }
  // The output lines from the one after `first` up to and including `last`.
  std::vector<std::string> between(const std::string& first, const std::string& last) {
    const auto lines = output();
    auto from = std::find(lines.begin(), lines.end(), first);
    auto to = std::find(from, lines.end(), last);
    EXPECT_NE(to, lines.end());
    return {from == lines.end() ? from : from + 1, to == lines.end() ? to : to + 1};
  }

  test::TempDir dir;
  test::ScopedCwd cwd;
  test::CapturedRun captured;
  vrenk::Run& run = captured.run;
  R2cWriterState state;
};

TEST_F(r2c_writer, header_is_written_line_by_line) {
  header();
  EXPECT_EQ(output(), golden({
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
                          ":yDelta                     0.062500|",
                          "#                                       |",
                          ":UnitConversion             1.500000|",
                          "#                                       |",
                          "hourly to daily ratio                          0.2500000|",
                          "second comment                                -1.5000000|",
                          "third                                      12345.6777344|",
                          "#                                       |",
                          ":endHeader                              |",
                      }));
  EXPECT_EQ(console(), golden({
                           "|",
                           "In write_r2c opened unit= 40|",
                           " filename= out.r2c|",
                           "hourly to daily ratio                          0.2500000|",
                           "second comment                                -1.5000000|",
                           "third                                      12345.6777344|",
                       }));
}

TEST_F(r2c_writer, projection_decides_the_ellipsoid_and_zone_lines) {
  struct Case {
    std::string projection;
    std::vector<std::string> lines;  // from ":Projection" to the "#" before ":xOrigin"
  };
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
    run.out_header.projection = c.projection;
    header();
    auto lines = output();
    auto at =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(":Projection"); });
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(c.lines.size())), c.lines);
    EXPECT_TRUE((at + static_cast<std::ptrdiff_t>(c.lines.size()))->starts_with(":xOrigin"));
  }
}

TEST_F(r2c_writer, unit_conversion_and_comments_are_written_only_when_set) {
  struct Case {
    float unitconversion;
    std::int32_t comment_count;
    std::int32_t debug_level;
    std::vector<std::string> tail;  // the lines after ":yDelta"
    std::size_t console_lines;
  };
  const std::string hash = "#" + std::string(39, ' ');
  const std::string end = ":endHeader" + std::string(30, ' ');
  const std::string c1 = "hourly to daily ratio                          0.2500000";
  const std::string c2 = "second comment                                -1.5000000";
  const std::string c3 = "third                                      12345.6777344";
  const std::vector<Case> cases = {
      {0.0f, 0, 1, {hash, hash, end}, 3},
      {1.5f, 3, 1, {hash, ":UnitConversion             1.500000", hash, c1, c2, c3, hash, end}, 6},
      {-0.0f, 1, 1, {hash, hash, c1, hash, end}, 4},
      {1.5f, 3, 0, {hash, ":UnitConversion             1.500000", hash, c1, c2, c3, hash, end}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.unitconversion) + " " + std::to_string(c.comment_count));
    run.out_header.unitconversion = c.unitconversion;
    run.comments.hdrcomment_count = c.comment_count;
    run.debug_level = c.debug_level;
    header();
    const auto lines = output();
    auto at = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(":yDelta"); });
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at + 1, lines.end()), c.tail);
    EXPECT_EQ(console().size(), c.console_lines);
  }
}

TEST_F(r2c_writer, attribute_lines_follow_the_class_count) {
  for (std::int32_t classes : {0, 1, 12}) {
    SCOPED_TRACE(classes);
    write_r2c(run, state, unit, fln_no, 1, classes, 0, 0, 1);
    std::vector<std::string> expected;
    for (std::int32_t k = 1; k <= classes; ++k) {
      char line[64];
      std::snprintf(line, sizeof line, ":AttributeName%5d Class%5d", k, k);
      expected.push_back(line);
    }
    expected.push_back("#" + std::string(39, ' '));
    auto lines = output();
    auto at = std::find(lines.begin(), lines.end(),
                        ":SourceFile                             radcl\\hourly.r2c              ");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at + 2, at + 2 + static_cast<std::ptrdiff_t>(expected.size())), expected);
  }
}

TEST_F(r2c_writer, frame_line_carries_the_clock_stamp) {
  struct Case {
    std::int32_t frame_no, year, month, day, hour;
    std::string line;
  };
  const Case cases[] = {
      {1, 2018, 1, 5, 3, ":Frame         1         1   \"2018/1/5  3:00:00.000\""},
      {2, 2018, 11, 15, 13, ":Frame         2         2   \"2018/11/15 13:00:00.000\""},
      {3, 2018, 1, 15, 24, ":Frame         3         3   \"2018/1/15 24:00:00.000\""},
      {8784, 2020, 12, 9, 0, ":Frame      8784      8784   \"2020/12/9  0:00:00.000\""},
  };
  header();
  for (const Case& c : cases) {
    run.clock.clock_year = c.year;
    run.clock.clock_month = c.month;
    run.clock.clock_day = c.day;
    run.clock.clock_hour = c.hour;
    frame(c.frame_no);
  }
  const auto lines = output();
  std::vector<std::string> frame_lines;
  for (const auto& line : lines)
    if (line.starts_with(":Frame")) frame_lines.push_back(line);
  ASSERT_EQ(frame_lines.size(), std::size(cases));
  for (std::size_t i = 0; i < frame_lines.size(); ++i) EXPECT_EQ(frame_lines[i], cases[i].line);
}

TEST_F(r2c_writer, frame_rows_follow_the_header) {
  run.geometry.xcount_temp = 3;
  run.geometry.ycount_temp = 2;
  const float values[] = {0.0f, 1.25f, 12.5f, 1000.0f, -0.004f, 999.99f};
  std::copy(std::begin(values), std::end(values), run.outarray.cells().begin());
  run.clock = {2018, 1, 5, 3};
  header();
  frame(1);
  const auto lines = output();
  ASSERT_EQ(lines.size(), 38u + 4u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{":Frame         1         1   \"2018/1/5  3:00:00.000\"", "   0.00   1.25  12.50",
                                      " ******  -0.00 999.99", ":EndFrame"}));
  EXPECT_EQ(lines[39].size(), 21u);
}

TEST_F(r2c_writer, a_wider_outarray_writes_its_first_columns) {
  run.outarray.create(4, 5);
  for (int r = 1; r <= 4; ++r)
    for (int c = 1; c <= 5; ++c) run.outarray.at(r, c) = static_cast<float>(10 * r + c);
  run.geometry.xcount_temp = 2;
  run.geometry.ycount_temp = 3;
  header();
  frame(1);
  EXPECT_EQ(between(":endHeader" + std::string(30, ' '), ":EndFrame"),
            (std::vector<std::string>{":Frame         1         1   \"   0/0/0  0:00:00.000\"", "  11.00  12.00",
                                      "  21.00  22.00", "  31.00  32.00", ":EndFrame"}));
}

TEST_F(r2c_writer, last_announced_frame_closes_the_file) {
  struct Case {
    std::int32_t no_frames, no_classes, frame_no, class_no;
    std::vector<std::string> written;  // after the header
    std::string closed;                // the closing line, or empty
  };
  const std::vector<Case> cases = {
      {2, 0, 1, 0, {":Frame         1         1   \"2018/1/5  3:00:00.000\"", "   1.00   2.00", ":EndFrame"}, ""},
      {2,
       0,
       2,
       0,
       {":Frame         2         2   \"2018/1/5  3:00:00.000\"", "   1.00   2.00", ":EndFrame"},
       "Closed unit  40  Filename=   out.r2c fr # 2 2"},
      {1, 0, 1, 0, {"   1.00   2.00", ":EndFrame"}, "Closed unit  40  Filename=   out.r2c fr # 1 1"},
  };
  run.geometry.xcount_temp = 2;
  run.geometry.ycount_temp = 1;
  run.outarray.at(1, 1) = 1.0f;
  run.outarray.at(1, 2) = 2.0f;
  run.clock = {2018, 1, 5, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.no_frames) + " " + std::to_string(c.no_classes) + " " + std::to_string(c.frame_no) +
                 " " + std::to_string(c.class_no));
    run.comments.hdrcomment_count = 0;
    header();
    console();
    write_r2c(run, state, unit, fln_no, c.no_frames, c.no_classes, c.frame_no, c.class_no, 9);
    EXPECT_EQ(state.files.at(unit).is_open(), c.closed.empty());
    EXPECT_EQ(console(), c.closed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.closed});
    EXPECT_EQ(between(":endHeader" + std::string(30, ' '), c.written.back()), c.written);
  }
  run.debug_log.flush();
  EXPECT_EQ(split_lines(test::read_file(dir / "debug/vrenk_debug.txt")),
            (std::vector<std::string>{"Closed unit  40  Filename=   out.r2c fr # 2 2",
                                      "Closed unit  40  Filename=   out.r2c fr # 1 1"}));
}

// The program writes frame sequences only: a call for a class grid is a programming error,
// and the file keeps what was written before it.
TEST_F(r2c_writer, class_grids_are_refused_as_a_programming_error) {
  header();
  console();
  EXPECT_THROW(write_r2c(run, state, unit, fln_no, 0, 2, 0, 1, 9), fatal_stop);
  EXPECT_EQ(console(), (std::vector<std::string>{"Programming error",
                                                 "write_r2c called with frame_no 0 and class_no 1: this program "
                                                 "writes frames only",
                                                 "", "Program aborted due to programming error"}));
  EXPECT_EQ(output().back(), ":endHeader" + std::string(30, ' '));
}

TEST_F(r2c_writer, frames_and_classes_together_are_refused_before_anything_is_written) {
  for (auto [frame_no, class_no] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}}) {
    SCOPED_TRACE(std::to_string(frame_no) + " " + std::to_string(class_no));
    EXPECT_THROW(write_r2c(run, state, unit, fln_no, 2, 2, frame_no, class_no, 9), fatal_stop);
    EXPECT_EQ(console(),
              (std::vector<std::string>{"Programming error", "no_frames > 1  and  no_classes > 1",
                                        "This is not allowed", "", "Program aborted due to programming error"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "out.r2c"));
    EXPECT_TRUE(state.files.empty());
  }
}

TEST_F(r2c_writer, an_output_that_cannot_be_created_stops_the_run) {
  std::filesystem::create_directory(dir / "adir");
  struct Case {
    std::string name;
    int ios;
  };
  const Case cases[] = {
      {"missing\\out.r2c", ENOENT},
      {"adir", EISDIR},
      {"", ENOENT},
      {"a_name_of_more_than_forty_characters_is_cut_short\\out.r2c", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run.fln.set(fln_no, c.name);
    EXPECT_THROW(header(), fatal_stop);
    const std::string unable =
        c.name.empty() ? "Unable to open file  " : "Unable to open file  " + c.name.substr(0, 40);
    EXPECT_EQ(console(),
              (std::vector<std::string>{"", unable, "On unit  40", "ios =  " + std::to_string(c.ios),
                                        "Possible cause(s):", "file in use by another application",
                                        "or target directory does not exist", "or New event files req`d for the new",
                                        "wind and temp. difference files", "in write_r2c @ L83"}));
  }
}

TEST_F(r2c_writer, a_backslash_name_opens_the_native_path_and_is_echoed_as_stored) {
  std::filesystem::create_directory(dir / "output");
  run.fln.set(fln_no, "output\\precip.r2c");
  header();
  const auto lines = console();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], " filename= output\\precip.r2c");
  state.close_all();
  EXPECT_EQ(split_lines(test::read_file(dir / "output/precip.r2c")).back(), ":endHeader" + std::string(30, ' '));
}

TEST_F(r2c_writer, a_header_call_on_an_open_unit_finishes_the_old_file) {
  run.geometry.ycount_temp = 1;
  header();
  frame(1);
  run.fln.set(fln_no, "second.r2c");
  header();
  state.close_all();
  const auto first = split_lines(test::read_file(dir / "out.r2c"));
  const auto second = split_lines(test::read_file(dir / "second.r2c"));
  EXPECT_EQ(first.back(), ":EndFrame");
  EXPECT_EQ(first.size(), 38u + 3u);
  EXPECT_EQ(second.size(), 38u);
}

TEST_F(r2c_writer, programming_errors_stop_before_reading_outside_outarray) {
  struct Case {
    std::string what;
    int rows, cols, ycount, xcount;
    bool open;
    std::string message;
  };
  const Case cases[] = {
      {"rows", 2, 3, 3, 3, true,
       "outarray holds 2 rows of 3 values, fewer than ycount_temp = 3 rows of xcount_temp = 3 values"},
      {"columns", 2, 3, 2, 4, true,
       "outarray holds 2 rows of 3 values, fewer than ycount_temp = 2 rows of xcount_temp = 4 values"},
      {"not open", 2, 3, 2, 3, false, "write_r2c called for unit 40 which is not open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state.files.clear();
    if (c.open) header();
    console();
    run.outarray.create(c.rows, c.cols);
    run.geometry.ycount_temp = c.ycount;
    run.geometry.xcount_temp = c.xcount;
    EXPECT_THROW(frame(1), fatal_stop);
    EXPECT_EQ(console(), (std::vector<std::string>{"Programming error", c.message, "",
                                                   "Program aborted due to programming error"}));
    if (c.open) {
      EXPECT_EQ(output().back(), ":endHeader" + std::string(30, ' '));
    }
  }
}

TEST_F(r2c_writer, too_many_comments_for_the_table_is_a_programming_error) {
  run.comments.hdrcomment_count = 5;
  EXPECT_THROW(header(), fatal_stop);
  EXPECT_EQ(console(), (std::vector<std::string>{"Programming error",
                                                 "hdrcomment_count is 5 but only 4 comments and 4 values exist", "",
                                                 "Program aborted due to programming error"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "out.r2c"));
}

TEST_F(r2c_writer, write_errors_are_reported_never_dropped) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  run.fln.set(fln_no, "/dev/full");
  header();
  EXPECT_THROW(state.close_all(), file_error);
  // The closing call reports the error of its close.
  header();
  run.geometry.ycount_temp = 1;
  EXPECT_THROW(frame(1, 1), file_error);
}

TEST_F(r2c_writer, flush_quietly_writes_what_is_buffered_under_the_partial_name) {
  test::write_file(dir / "out.r2c", "an earlier output\n");
  header();
  frame(1);
  state.flush_quietly();
  const auto lines = split_lines(test::read_file(dir / "out.r2c.partial"));
  EXPECT_EQ(lines.back(), ":EndFrame");
  EXPECT_EQ(lines.size(), 38u + 4u);
  EXPECT_EQ(test::read_file(dir / "out.r2c"), "an earlier output\n");
}

// An output is under its name only once it is complete: at the next header call on its
// handle, at the closing frame call, or at the end of the run.
TEST_F(r2c_writer, an_output_gets_its_name_when_it_is_closed_complete) {
  test::write_file(dir / "out.r2c", "an earlier output\n");
  run.geometry.ycount_temp = 1;
  header();
  frame(1);
  EXPECT_EQ(test::read_file(dir / "out.r2c"), "an earlier output\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "out.r2c.partial"));

  run.fln.set(fln_no, "second.r2c");
  header();  // the next event's file: the first one is complete
  EXPECT_FALSE(std::filesystem::exists(dir / "out.r2c.partial"));
  EXPECT_EQ(split_lines(test::read_file(dir / "out.r2c")).back(), ":EndFrame");
  EXPECT_FALSE(std::filesystem::exists(dir / "second.r2c"));
  frame(1, 1);  // the announced last frame closes it
  EXPECT_FALSE(std::filesystem::exists(dir / "second.r2c.partial"));
  EXPECT_EQ(split_lines(test::read_file(dir / "second.r2c")).back(), ":EndFrame");

  run.fln.set(fln_no, "third.r2c");
  header();
  state.close_all();  // the end of the run
  EXPECT_FALSE(std::filesystem::exists(dir / "third.r2c.partial"));
  EXPECT_EQ(split_lines(test::read_file(dir / "third.r2c")).back(), ":endHeader" + std::string(30, ' '));
}

// Fields of asterisks are counted per file, and the first one is located by frame, row
// and value as written; a header call starts the count afresh.
TEST_F(r2c_writer, fields_that_do_not_fit_are_counted_and_the_first_located) {
  header();
  run.geometry.xcount_temp = 3;
  run.geometry.ycount_temp = 2;
  run.outarray.at(1, 1) = 999.99f;
  run.outarray.at(1, 2) = 1.0f;
  run.outarray.at(1, 3) = -99.99f;
  run.outarray.at(2, 1) = 0.0f;
  run.outarray.at(2, 2) = 2.0f;
  run.outarray.at(2, 3) = 0.5f;
  frame(1);
  EXPECT_EQ(state.files.at(unit).overflow.count, 0);
  run.outarray.at(2, 3) = 1000.0f;
  run.outarray.at(1, 1) = -100.0f;  // first in the next frame: row 1 before row 2
  frame(2);
  run.outarray.at(1, 2) = std::nanf("");
  frame(3);
  const FieldOverflow& overflow = state.files.at(unit).overflow;
  EXPECT_EQ(overflow.count, 5);
  EXPECT_EQ(overflow.frame, 2);
  EXPECT_EQ(overflow.row, 1);
  EXPECT_EQ(overflow.column, 1);
  const auto lines = output();
  EXPECT_EQ(lines[lines.size() - 3], " ****** ****** -99.99");
  EXPECT_EQ(lines[lines.size() - 2], "   0.00   2.00 ******");
  header();
  EXPECT_EQ(state.files.at(unit).overflow.count, 0);
}

// Large frames are formatted a buffer at a time on two threads. The file must get the same
// bytes, its buffer written out before the same rows (what is left of it after each frame
// tells), and fields that do not fit must be counted and located as one thread does, for
// every layout, rows that wrap after 9999 values, and blocks split at any size.
TEST_F(r2c_writer, rows_formatted_on_two_threads_are_what_one_thread_writes) {
  struct Written {
    std::string text;
    std::vector<std::size_t> room_left;  // after each frame
    FieldOverflow overflow;
  };
  const auto write = [&](const std::string& name, bool parallel, std::size_t block_bytes, std::int32_t layout,
                         const GridArray& grid) {
    R2cWriterState writer;
    writer.fixed_creation_time = state.fixed_creation_time;
    writer.parallel_rows = parallel;
    writer.parallel_block_bytes = block_bytes;
    run.fln.set(fln_no, name);
    write_r2c(run, writer, unit, fln_no, 9000, 1, 0, 0, 1);
    Written written;
    for (std::int32_t frame_no = 1; frame_no <= 3; ++frame_no) {
      write_frame(run, writer, unit, fln_no, 9000, frame_no, FrameStamp{2018, 1, 1, frame_no},
                  FrameValues{grid, grid.rows(), grid.cols() - frame_no + 1}, layout);
      written.room_left.push_back(writer.files.at(unit).writer->file().room_left());
    }
    written.overflow = writer.files.at(unit).overflow;
    writer.close_all();
    written.text = test::read_file(dir / name);
    return written;
  };
  struct Shape {
    int rows, cols;
  };
  for (const Shape shape : {Shape{300, 1000}, Shape{25, 10001}}) {
    GridArray grid;
    grid.create(shape.rows, shape.cols);
    std::uint32_t seed = 12345;
    for (float& value : grid.cells()) {
      seed = seed * 1664525u + 1013904223u;
      value = seed % 4 == 0 ? static_cast<float>(seed >> 12) / 65536.0f : 0.0f;
    }
    // Fields that do not fit, the first of them late in the frame.
    grid.at(shape.rows - 1, 7) = 1000.0f;
    grid.at(shape.rows, 1) = std::nanf("");
    for (const std::int32_t layout : {9, 3, 8}) {
      SCOPED_TRACE(testing::Message() << shape.rows << " x " << shape.cols << ", layout " << layout);
      const Written one_thread = write("one.r2c", false, 0, layout, grid);
      EXPECT_GT(one_thread.overflow.count, 0);
      for (const std::size_t block_bytes : {std::size_t{1}, std::size_t{64} << 10}) {
        SCOPED_TRACE(block_bytes);
        const Written two_threads = write("two.r2c", true, block_bytes, layout, grid);
        EXPECT_TRUE(two_threads.text == one_thread.text);
        EXPECT_EQ(two_threads.room_left, one_thread.room_left);
        EXPECT_EQ(two_threads.overflow, one_thread.overflow);
      }
    }
  }
}

}  // namespace
}  // namespace vrenk
