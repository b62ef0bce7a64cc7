#include "gridio/r2c_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

constexpr int hourly_unit = 295;
constexpr int hourly_slot = 65;
constexpr int daily_unit = 298;
constexpr int daily_slot = 68;

std::string header_text(int xcount, int ycount, const std::string& extra = {}) {
  return "########################################\n"
         ":FileType r2c  ASCII  EnSim 1.0\n"
         "#\n"
         ":Projection         Cartesian\n"
         ":xOrigin              0.000000\n"
         ":yOrigin              0.000000\n" +
         extra + ":xCount " + std::to_string(xcount) + "\n:yCount " + std::to_string(ycount) +
         "\n:xDelta 1.0\n:yDelta 1.0\n#\n:endHeader\n";
}

std::string frame_line(int number, const std::string& date, int hour) {
  return ":Frame " + std::to_string(number) + " " + std::to_string(number) + " \"" + date + " " +
         std::to_string(hour) + ":00:00.000\"";
}

// The value of frame `id` at (row, col): each frame and cell distinct.
float cell_value(int id, int row, int col) { return static_cast<float>(id * 10000 + row * 100 + col) / 1000.0f; }

// Frame `id` as written by the suite: frame line, rows, ":EndFrame".
std::string frame_text(int id, int number, const std::string& date, int hour, int xcount, int ycount) {
  std::string text = frame_line(number, date, hour) + "\n";
  for (int r = 1; r <= ycount; ++r) {
    for (int c = 1; c <= xcount; ++c) {
      const int v = id * 10000 + r * 100 + c;
      char value[24];
      std::snprintf(value, sizeof value, " %d.%03d", v / 1000, v % 1000);
      text += value;
    }
    text += "\n";
  }
  return text + ":EndFrame\n";
}

// Checks that inarray holds frame `id` on xcount x ycount and zeros elsewhere.
void expect_frame(const GridArray& array, int id, int xcount, int ycount) {
  for (int r = 1; r <= array.rows(); ++r)
    for (int c = 1; c <= array.cols(); ++c) {
      const float expected = (r <= ycount && c <= xcount) ? cell_value(id, r, c) : 0.0f;
      ASSERT_EQ(array.at(r, c), expected) << "frame " << id << " row " << r << " col " << c;
    }
}

// A project directory with the debug files, a run on a grid, and the reader's state.
struct Rig {
  explicit Rig(int xcount = 3, int ycount = 2) : cwd(dir.path()) {
    captured.open_debug_files(dir.path());
    Run& r = run();
    r.pdl_grid.xcount = r.ixr = xcount;
    r.pdl_grid.ycount = r.iyr = ycount;
    r.pdl_grid.xdelta = r.pdl_grid.ydelta = 1.0f;
  }
  Run& run() { return captured.run; }
  // Stores a file under its name as an event file would give it (backslashes).
  void file(int slot, const std::string& name, const std::string& content) {
    dir.write(native_path(name), content);
    run().fln.set(slot, name);
  }
  void header(int unit, int slot) {
    bool found = false;
    read_r2c(run(), state, unit, slot, '1', 0, found);
  }
  bool frame(int unit, int slot, int hour) {
    bool found = false;
    read_r2c(run(), state, unit, slot, '0', hour, found);
    return found;
  }
  // The console lines written since the last call.
  std::vector<std::string> console() {
    auto lines = test::split_lines(captured.console());
    captured.out.str("");
    return lines;
  }
  std::string debug_log() {
    run().debug_log.flush();
    return test::read_file(dir / "debug/vrenk_debug.txt");
  }

  test::TempDir dir;
  test::ScopedCwd cwd;
  test::CapturedRun captured;
  R2cReaderState state;
};

TEST(r2c_reader, daily_frames_are_due_at_hours_1_25_49_and_the_file_closes_after_the_last) {
  Rig rig;
  rig.file(daily_slot, "data\\daily.r2c",
           header_text(3, 2) + frame_text(1, 1, "2018/1/1", 12, 3, 2) + frame_text(2, 2, "2018/1/2", 12, 3, 2) +
               frame_text(3, 3, "2018/1/3", 12, 3, 2));
  rig.header(daily_unit, daily_slot);
  EXPECT_EQ(rig.console(), std::vector<std::string>{"Opened unit 298  filename   data\\daily.r2c"});
  EXPECT_EQ(rig.state.r2c_header.frame_count, 3);
  EXPECT_EQ(rig.run().nextframe, (FrameStamp{2018, 1, 1, 12}));
  EXPECT_EQ(rig.run().geometry.xcount_temp, 3);
  EXPECT_EQ(rig.run().geometry.ycount_temp, 2);

  struct Due {
    int hour;
    int frame;                // 0: none due
    FrameStamp next;          // nextframe after the call
  };
  const Due dues[] = {
      {1, 1, {2018, 1, 2, 12}},  {2, 0, {2018, 1, 2, 12}},  {24, 0, {2018, 1, 2, 12}},
      {25, 2, {2018, 1, 3, 12}}, {26, 0, {2018, 1, 3, 12}}, {49, 3, {2018, 1, 3, 12}},
      {50, 0, {2018, 1, 3, 12}}, {73, 0, {2018, 1, 3, 12}},
  };
  for (const Due& due : dues) {
    SCOPED_TRACE(due.hour);
    EXPECT_EQ(rig.frame(daily_unit, daily_slot, due.hour), due.frame != 0);
    if (due.frame != 0) expect_frame(rig.run().inarray, due.frame, 3, 2);
    EXPECT_EQ(rig.run().nextframe, due.next);
    const std::vector<std::string> closing = {"read_r2c: Closed unit  298  Filename=   data\\daily.r2c"};
    EXPECT_EQ(rig.console(), due.frame == 3 ? closing : std::vector<std::string>{});
  }
  EXPECT_NE(rig.debug_log().find("read_r2c: Closed unit  298  Filename=   data\\daily.r2c\n"), std::string::npos);
}

TEST(r2c_reader, hourly_file_one_hour_later_than_the_daily_file_skips_hour_2) {
  Rig rig;
  rig.file(hourly_slot, "hourly.r2c",
           header_text(3, 2) + frame_text(1, 1, "2018/1/1", 2, 3, 2) + frame_text(2, 2, "2018/1/1", 3, 3, 2) +
               frame_text(3, 3, "2018/1/1", 4, 3, 2));
  rig.file(daily_slot, "daily.r2c", header_text(3, 2) + frame_text(7, 1, "2018/1/1", 1, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  rig.header(daily_unit, daily_slot);  // read last: its frame 1 is the reference
  rig.console();

  struct Step {
    int hour;
    int frame;
  };
  const Step steps[] = {{1, 1}, {2, 0}, {3, 2}, {4, 3}, {5, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.hour);
    EXPECT_EQ(rig.frame(hourly_unit, hourly_slot, step.hour), step.frame != 0);
    if (step.frame != 0) expect_frame(rig.run().inarray, step.frame, 3, 2);
  }
}

TEST(r2c_reader, two_frames_with_one_stamp_hold_back_the_rest_of_the_file) {
  Rig rig;
  rig.file(hourly_slot, "hourly.r2c",
           header_text(3, 2) + frame_text(1, 1, "2018/1/1", 1, 3, 2) + frame_text(2, 2, "2018/1/1", 1, 3, 2) +
               frame_text(3, 3, "2018/1/1", 2, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 1));
  expect_frame(rig.run().inarray, 1, 3, 2);
  EXPECT_EQ(rig.state.units[hourly_unit].frameHour, 1);
  for (int hour = 2; hour <= 5; ++hour) EXPECT_FALSE(rig.frame(hourly_unit, hourly_slot, hour)) << hour;
  expect_frame(rig.run().inarray, 1, 3, 2);  // untouched by the calls that found nothing
}

TEST(r2c_reader, file_without_frames_warns_and_stops_at_the_first_row) {
  Rig rig;
  rig.file(hourly_slot, "hourly.r2c", header_text(3, 2));
  rig.header(hourly_unit, hourly_slot);
  // The reset date 0/0/0 hour 0 against the reference 0: 24 x 1721028 + 1.
  const std::vector<std::string> warning = {"Opened unit 295  filename   hourly.r2c",
                                            "finished reading 1st frame header in  hourly.r2c",
                                            "frameHour= 41304673",
                                            "WARNING:",
                                            "first frame not labeled as frame # 1",
                                            "in file  hourly.r2c",
                                            ""};
  EXPECT_EQ(rig.console(), warning);
  EXPECT_EQ(rig.state.r2c_header.frame_count, 0);
  EXPECT_EQ(rig.run().nextframe, (FrameStamp{0, 0, 0, 0}));
  EXPECT_THROW(rig.frame(hourly_unit, hourly_slot, 1), fatal_stop);
  const std::vector<std::string> stop = {" frameHour 1",       " last data read:", " row   =  1  column=  4",
                                         " unit number  295", " file name    hourly.r2c", "",
                                         " program aborted - read_r2c @ 364"};
  EXPECT_EQ(rig.console(), stop);
}

TEST(r2c_reader, indented_frame_lines_are_counted_but_only_the_first_is_read) {
  Rig rig;
  const std::string second = frame_text(2, 2, "2018/1/1", 2, 3, 2);
  rig.file(hourly_slot, "hourly.r2c",
           header_text(3, 2) + "\t" + frame_text(1, 1, "2018/1/1", 1, 3, 2) + "  " + second +
               frame_text(3, 3, "2018/1/1", 3, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  EXPECT_EQ(rig.state.r2c_header.frame_count, 3);
  EXPECT_EQ(rig.console().size(), 1u);  // no first-frame warning: the indented frame 1 is found
  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 1));
  expect_frame(rig.run().inarray, 1, 3, 2);
  EXPECT_FALSE(rig.frame(hourly_unit, hourly_slot, 2));
  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 3));
  expect_frame(rig.run().inarray, 3, 3, 2);
}

TEST(r2c_reader, row_layouts) {
  struct Case {
    std::string name;
    std::string rows;             // the data lines of frame 1 (3 columns, 2 rows)
    std::vector<float> expected;  // row 1 then row 2; empty: the read stops
    int failing_row;
  };
  const float nan = std::nanf("");
  const float inf = INFINITY;
  const Case cases[] = {
      {"blanks", " 1.0 2.0 3.0\n 4.0 5.0 6.0\n", {1, 2, 3, 4, 5, 6}, 0},
      {"commas and tabs", "1.0,2.0,\t3.0\n\t4.0 , 5.0,6.0 \n", {1, 2, 3, 4, 5, 6}, 0},
      {"row over two lines", " 1.0 2.0\n 3.0\n 4.0\n\n 5.0 6.0\n", {1, 2, 3, 4, 5, 6}, 0},
      {"extra values ignored", " 1 2 3 4 junk\n 4 5 6 7\n", {1, 2, 3, 4, 5, 6}, 0},
      {"forms of reals", " +1. .5 -2.5E1\n 1D2 0.000 -0\n", {1, 0.5f, -25, 100, 0, 0}, 0},
      {"nan and inf", " NaN Inf -Infinity\n 1 2 3\n", {nan, inf, -inf, 1, 2, 3}, 0},
      {"short last row", " 1.0 2.0 3.0\n 4.0 5.0\n", {}, 2},
      {"bad value", " 1.0 2.0 3.0\n 4.0 5.O 6.0\n", {}, 2},
      {"glued value", " 1.0 2.0 3.0x\n 4.0 5.0 6.0\n", {}, 1},
      {"slash does not end a row", " 1.0 2.0 / 3.0\n 4.0 5.0 6.0\n", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.file(hourly_slot, "h.r2c", header_text(3, 2) + frame_line(1, "2018/1/1", 1) + "\n" + c.rows + ":EndFrame\n");
    rig.header(hourly_unit, hourly_slot);
    rig.console();
    if (c.failing_row != 0) {
      EXPECT_THROW(rig.frame(hourly_unit, hourly_slot, 1), fatal_stop);
      const std::vector<std::string> stop = {" frameHour 1",
                                             " last data read:",
                                             " row   =  " + std::to_string(c.failing_row) + "  column=  4",
                                             " unit number  295",
                                             " file name    h.r2c",
                                             "",
                                             " program aborted - read_r2c @ 364"};
      EXPECT_EQ(rig.console(), stop);
      continue;
    }
    EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 1));
    const GridArray& a = rig.run().inarray;
    for (int k = 0; k < 6; ++k) {
      const float got = a.at(k / 3 + 1, k % 3 + 1);
      if (std::isnan(c.expected[static_cast<std::size_t>(k)]))
        EXPECT_TRUE(std::isnan(got)) << k;
      else
        EXPECT_EQ(got, c.expected[static_cast<std::size_t>(k)]) << k;
    }
  }
}

TEST(r2c_reader, grid_of_80_rows_against_81_warns_and_reads_80_rows) {
  Rig rig(100, 81);
  rig.file(hourly_slot, "hourly.r2c", header_text(100, 80) + frame_text(1, 1, "2018/1/1", 1, 100, 80));
  rig.header(hourly_unit, hourly_slot);
  const std::vector<std::string> expected = {"Opened unit 295  filename   hourly.r2c",
                                             "ycount_temp.ne.ycount",
                                             "WARNING",
                                             "Mismatch between  hourly.r2c",
                                             "    and SHD files",
                                             "Check files for origins, deltas and counts",
                                             "Could be due to # significant digits in header",
                                             "   file      shd file",
                                             "0.0 0.0",
                                             "0.0 0.0",
                                             "1.0 1.0",
                                             "1.0 1.0",
                                             "100 100",
                                             "80 81",
                                             "Possible problem: pdl file does not match grid",
                                             "No problem if intended - eg for Grib2 files"};
  EXPECT_EQ(rig.console(), expected);
  EXPECT_EQ(rig.run().geometry.ycount_temp, 80);
  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 1));
  EXPECT_EQ(rig.run().inarray.rows(), 81);  // still covers the run's grid
  expect_frame(rig.run().inarray, 1, 100, 80);
}

TEST(r2c_reader, grid_check_names_each_differing_value) {
  struct Case {
    std::string extra;  // header lines that override the matching grid
    std::vector<std::string> differences;
  };
  const Case cases[] = {
      {":xOrigin 0.0009\n:yDelta 1.0009\n", {}},  // within 0.001
      {":xOrigin 0.002\n", {"xorigin_temp.ne.xorigin"}},
      {":yOrigin -5\n:xDelta 2\n", {"yorigin_temp.ne.yorigin", "xdelta_temp.ne.xdelta"}},
      {":yDelta 0.5\n:xCount 4\n", {"ydelta_temp.ne.ydelta", "xcount_temp.ne.xcount"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    Rig rig;
    // Later keywords overwrite earlier ones: put the overrides after the standard lines.
    std::string text = header_text(3, 2);
    text.insert(text.find(":endHeader"), c.extra);
    rig.file(hourly_slot, "h.r2c", text + frame_text(1, 1, "2018/1/1", 1, 4, 2));
    rig.header(hourly_unit, hourly_slot);
    const auto lines = rig.console();
    ASSERT_GE(lines.size(), 1u + c.differences.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + static_cast<long>(c.differences.size())),
              c.differences);
    EXPECT_EQ(lines.size(), c.differences.empty() ? 1u : 1u + c.differences.size() + 14u);
  }
}

TEST(r2c_reader, each_file_is_read_with_its_own_grid) {
  Rig rig(4, 3);
  rig.file(hourly_slot, "hourly.r2c",
           header_text(4, 3) + frame_text(1, 1, "2018/1/1", 1, 4, 3) + frame_text(2, 2, "2018/1/1", 2, 4, 3));
  rig.file(daily_slot, "daily.r2c", header_text(2, 2) + frame_text(5, 1, "2018/1/1", 1, 2, 2));
  rig.file(90, "wide.r2c", header_text(6, 4) + frame_text(8, 1, "2018/1/1", 1, 6, 4));
  rig.header(hourly_unit, hourly_slot);
  EXPECT_EQ(rig.run().geometry.xcount_temp, 4);
  rig.header(daily_unit, daily_slot);
  EXPECT_EQ(rig.run().geometry.xcount_temp, 2);
  EXPECT_EQ(rig.run().geometry.ycount_temp, 2);

  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 1));
  EXPECT_EQ(rig.run().geometry.xcount_temp, 4);
  expect_frame(rig.run().inarray, 1, 4, 3);
  EXPECT_TRUE(rig.frame(daily_unit, daily_slot, 1));
  EXPECT_EQ(rig.run().geometry.xcount_temp, 2);
  EXPECT_EQ(rig.run().geometry.ycount_temp, 2);
  expect_frame(rig.run().inarray, 5, 2, 2);

  // A grid larger than the run's makes the buffer grow; the others still read right.
  rig.header(400, 90);
  EXPECT_EQ(rig.run().inarray.rows(), 4);
  EXPECT_EQ(rig.run().inarray.cols(), 6);
  EXPECT_TRUE(rig.frame(400, 90, 1));
  expect_frame(rig.run().inarray, 8, 6, 4);
  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 2));
  EXPECT_EQ(rig.run().geometry.xcount_temp, 4);
  expect_frame(rig.run().inarray, 2, 4, 3);
}

TEST(r2c_reader, line_ends_do_not_change_what_is_read) {
  const std::string text = header_text(3, 2) + frame_text(1, 1, "2018/1/1", 1, 3, 2) +
                           frame_text(2, 2, "2018/1/1", 2, 3, 2);
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  struct Case {
    std::string name;
    std::string content;
  };
  const Case cases[] = {
      {"lf", text},
      {"crlf", crlf},
      {"no final newline", text.substr(0, text.size() - 1)},
      {"crlf without final newline", crlf.substr(0, crlf.size() - 2)},
      {"no end frame and no final newline", text.substr(0, text.size() - 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.file(hourly_slot, "h.r2c", c.content);
    rig.header(hourly_unit, hourly_slot);
    EXPECT_EQ(rig.console().size(), 1u);
    EXPECT_EQ(rig.state.r2c_header.frame_count, 2);
    EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 1));
    expect_frame(rig.run().inarray, 1, 3, 2);
    EXPECT_EQ(rig.run().nextframe, (FrameStamp{2018, 1, 1, 2}));
    EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 2));
    expect_frame(rig.run().inarray, 2, 3, 2);
    EXPECT_EQ(rig.console(), std::vector<std::string>{"read_r2c: Closed unit  295  Filename=   h.r2c"});
  }
}

TEST(r2c_reader, a_row_of_1000_columns_is_read_whole) {
  Rig rig(1000, 2);
  std::string rows;
  for (int r = 1; r <= 2; ++r) {
    for (int c = 1; c <= 1000; ++c) {
      rows += ' ';
      rows += std::to_string(10 + r);
      rows += '.';
      rows += std::to_string(100 + c % 900);
    }
    rows += "\n";
  }
  ASSERT_GT(rows.size(), 2 * 6900u);
  rig.file(hourly_slot, "wide.r2c", header_text(1000, 2) + frame_line(1, "2018/1/1", 1) + "\n" + rows + ":EndFrame\n");
  rig.header(hourly_unit, hourly_slot);
  ASSERT_TRUE(rig.frame(hourly_unit, hourly_slot, 1));
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 1000; ++c) {
      const std::string text = std::to_string(10 + r) + "." + std::to_string(100 + c % 900);
      ASSERT_EQ(rig.run().inarray.at(r, c), std::stof(text)) << r << " " << c;
    }
}

TEST(r2c_reader, header_section_ends_without_end_header_at_the_first_data_line) {
  Rig rig;
  // Header with mixed-case keywords, blank and comment lines, and no ":endHeader".
  rig.file(hourly_slot, "h.r2c",
           "# comment\n\n  :XCOUNT 3\n\t:ycount 2\n:xdelta 1\n:ydelta 1\n 1 2 3\n" +
               frame_text(1, 1, "2018/1/1", 1, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  EXPECT_EQ(rig.console().size(), 1u);
  EXPECT_EQ(rig.run().geometry.xcount_temp, 3);
  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 1));
  expect_frame(rig.run().inarray, 1, 3, 2);
}

TEST(r2c_reader, fatal_messages) {
  struct Case {
    std::string name;
    std::optional<std::string> content;  // none: the file does not exist
    bool directory = false;
    std::vector<std::string> console;
  };
  const std::string opened = "Opened unit 295  filename   data\\h.r2c";
  const Case cases[] = {
      {"missing file",
       std::nullopt,
       false,
       {"Attempting to open file name ", "data\\h.r2c", "Fln number   65", "Unit number  295",
        "but it is not found (in this location)", "Program aborted in read_r2c @ 95"}},
      {"directory", std::nullopt, true, {"Problems opening file", "data\\h.r2c", " Stopped in read_r2c @ 89"}},
      {"end of file in the header",
       "# only\n:xCount 3\n\n",
       false,
       {opened, "ERROR: Premature EndOfFile encountered", "FILE= data\\h.r2c", " Stopped in read_r2c @115"}},
      {"empty file",
       "",
       false,
       {opened, "ERROR: Premature EndOfFile encountered", "FILE= data\\h.r2c", " Stopped in read_r2c @115"}},
      {"file type in capitals",
       "  :FileType R2C ASCII\n" + header_text(3, 2),
       false,
       {opened, "ERROR in file: ", "Expected: r2c Found:  R2C", "ERROR parsing data\\h.r2c",
        "   in line: :FileType R2C ASCII", "FILE= data\\h.r2c", " Stopped in read_r2c @ 137"}},
      {"file format",
       ":FileType r2c EBCDIC\n",
       false,
       {opened, " Stopped: invalid file format", "ERROR parsing data\\h.r2c", "   in line: :FileType r2c EBCDIC",
        "FILE= data\\h.r2c", " Stopped in read_r2c @ 137"}},
      {"attribute name without number",
       ":AttributeName precipitation\n",
       false,
       {opened, "Read 'precipitation' but expected a number", "ERROR parsing data\\h.r2c",
        "   in line: :AttributeName precipitation", "FILE= data\\h.r2c", " Stopped in read_r2c @ 137"}},
      {"keyword without value",
       ":xCount\t\n",
       false,
       {opened, "ERROR parsing data\\h.r2c", "   in line: :xCount", "FILE= data\\h.r2c",
        " Stopped in read_r2c @ 137"}},
      {"count that is not an integer",
       ":xCount 3.5\n",
       false,
       {opened, "ERROR: '3.5' is not an integer", "   in line: :xCount 3.5", "FILE=data\\h.r2c",
        "Program aborted: bad value in input file"}},
      {"frame line without time",
       header_text(3, 2) + frame_text(1, 1, "2018/1/1", 1, 3, 2) + ":Frame 2 2 \"2018/1/2\"\n",
       false,
       {opened, "ERROR parsing data\\h.r2c", "   in line: :Frame 2 2 \"2018/1/2\"", "FILE= data\\h.r2c",
        " Stopped in read_r2c @ 208"}},
      {"frame number that is not an integer",
       header_text(3, 2) + ":Frame one 1 \"2018/1/2 1:00\"\n",
       false,
       {opened, "ERROR: 'one' is not an integer", "   in line: :Frame one 1 \"2018/1/2 1:00\"", "FILE=data\\h.r2c",
        "Program aborted: bad value in input file"}},
      {"grid too large for memory",
       header_text(2147483647, 2147483647),
       false,
       {opened, "xcount_temp.ne.xcount", "ycount_temp.ne.ycount", "WARNING", "Mismatch between  data\\h.r2c",
        "    and SHD files", "Check files for origins, deltas and counts",
        "Could be due to # significant digits in header", "   file      shd file", "0.0 0.0", "0.0 0.0", "1.0 1.0",
        "1.0 1.0", "2147483647 3", "2147483647 2", "Possible problem: pdl file does not match grid",
        "No problem if intended - eg for Grib2 files", "finished reading 1st frame header in  data\\h.r2c",
        "frameHour= 41304673", "WARNING:", "first frame not labeled as frame # 1", "in file  data\\h.r2c", "",
        "Error with allocation of inarray in read_r2c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.run().fln.set(hourly_slot, "data\\h.r2c");
    if (c.content) rig.dir.write("data/h.r2c", *c.content);
    if (c.directory) std::filesystem::create_directories(rig.dir / "data/h.r2c");
    EXPECT_THROW(rig.header(hourly_unit, hourly_slot), fatal_stop);
    EXPECT_EQ(rig.console(), c.console);
  }
}

// A pipe has no end for the frame count scan to reach: it is refused like a directory,
// before it is opened (opening it would wait for a writer).
TEST(r2c_reader, a_pipe_named_as_the_file_is_refused) {
  Rig rig;
  rig.run().fln.set(hourly_slot, "data\\h.r2c");
  std::filesystem::create_directories(rig.dir / "data");
  ASSERT_EQ(::mkfifo((rig.dir / "data/h.r2c").c_str(), 0600), 0);
  EXPECT_THROW(rig.header(hourly_unit, hourly_slot), fatal_stop);
  EXPECT_EQ(rig.console(),
            (std::vector<std::string>{"Problems opening file", "data\\h.r2c", " Stopped in read_r2c @ 89"}));
}

TEST(r2c_reader, read_failure_in_the_frame_scan_names_the_last_line) {
  Rig rig;
  // A line beyond the longest line the reader takes makes the scan's read fail.
  std::string text = header_text(3, 2) + frame_text(1, 1, "2018/1/1", 1, 3, 2);
  text += std::string(LineReader::max_line + 16, '7');
  rig.file(hourly_slot, "h.r2c", text);
  EXPECT_THROW(rig.header(hourly_unit, hourly_slot), fatal_stop);
  const std::vector<std::string> expected = {"Opened unit 295  filename   h.r2c",
                                             "ERROR: Premature EndOfFile encountered",
                                             "FILE= h.r2c",
                                             "frame count = 1",
                                             "last line read:",
                                             ":EndFrame",
                                             " Stopped in read_r2c @ 186"};
  EXPECT_EQ(rig.console(), expected);
}

TEST(r2c_reader, handle_outside_1_to_999_stops) {
  for (const int unit : {0, -1, 1000}) {
    SCOPED_TRACE(unit);
    Rig rig;
    EXPECT_THROW(rig.header(unit, hourly_slot), fatal_stop);
    const std::vector<std::string> expected = {
        "read_r2c: unit number " + std::to_string(unit) + " is outside 1 to 999", "Program aborted in read_r2c"};
    EXPECT_EQ(rig.console(), expected);
  }
}

TEST(r2c_reader, handle_reused_for_the_next_event_starts_afresh) {
  Rig rig;
  rig.file(hourly_slot, "one.r2c", header_text(3, 2) + frame_text(1, 1, "2018/1/1", 1, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 1));
  EXPECT_FALSE(rig.frame(hourly_unit, hourly_slot, 1));  // closed: nothing more to read
  rig.console();
  rig.file(hourly_slot, "two.r2c",
           header_text(3, 2) + frame_text(4, 1, "2018/6/1", 1, 3, 2) + frame_text(6, 2, "2018/6/1", 2, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  EXPECT_EQ(rig.console().size(), 1u);
  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 1));
  expect_frame(rig.run().inarray, 4, 3, 2);
  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 2));
  expect_frame(rig.run().inarray, 6, 3, 2);
}

// What the header call of a file leaves: console lines, whether it stopped, the frame
// count, the time reference and the first frame.
struct HeaderOutcome {
  std::vector<std::string> console;
  bool stopped = false;
  std::int64_t frames_counted = 0;
  std::int64_t ref_day = 0, ref_hour = 0;
  std::vector<float> first_frame;
  bool operator==(const HeaderOutcome&) const = default;
  friend void PrintTo(const HeaderOutcome& o, std::ostream* os) {
    *os << (o.stopped ? "stopped" : "read") << ", " << o.frames_counted << " frames, reference " << o.ref_day << " "
        << o.ref_hour << ", " << o.first_frame.size() << " cells, console:";
    for (const std::string& line : o.console) *os << "\n  " << line;
  }
};

HeaderOutcome header_outcome(const std::string& content, bool split) {
  Rig rig;
  rig.state.read_ahead = split;
  rig.state.split_scan_bytes = split ? 1 : UINT64_MAX;
  rig.file(hourly_slot, "h.r2c", content);
  HeaderOutcome outcome;
  try {
    rig.header(hourly_unit, hourly_slot);
    outcome.frames_counted = rig.state.units[hourly_unit].frames_counted;
    outcome.ref_day = rig.state.ref_day;
    outcome.ref_hour = rig.state.ref_hour;
    if (rig.frame(hourly_unit, hourly_slot, 1)) {
      const auto cells = rig.run().inarray.cells();
      outcome.first_frame.assign(cells.begin(), cells.end());
    }
  } catch (const fatal_stop&) {
    outcome.stopped = true;
  }
  outcome.console = rig.console();
  return outcome;
}

// The count scan of a large file is split in two halves, the second scanned on a thread of
// its own. Wherever the split falls (the padding before and after the frames moves it over
// every part of them), the header call must count, reference, report and stop exactly as
// one pass does.
TEST(r2c_reader, a_scan_split_in_halves_finds_what_one_pass_finds) {
  const std::string f1 = frame_text(1, 1, "2018/1/1", 1, 3, 2);
  const std::string f2 = frame_text(2, 2, "2018/1/1", 2, 3, 2);
  const std::string f3 = frame_text(3, 3, "2018/1/1", 3, 3, 2);
  struct Case {
    std::string name;
    std::string frames;
    bool stops;
  };
  const Case cases[] = {
      {"three frames", f1 + f2 + f3, false},
      {"frame 1 last, and twice", frame_text(2, 2, "2018/1/1", 2, 3, 2) + f1 + f3 + frame_text(4, 1, "2018/1/2", 5, 3, 2),
       false},
      {"indented frame lines, tabs and CR LF line ends",
       "\t" + f1 + "  " + f2 + "\r\n" + ":Frame\t3 3 \"2018/1/1 3:00:00.000\"\r\n 0 0 0\r\n1 1 1\r\n:EndFrame\r\n",
       false},
      {"a bad frame line after the frames", f1 + f2 + f3 + ":Frame 4 4 \"2018/1/1\"\n", true},
      {"two bad frame lines", f1 + ":Frame 2 2 \"2018/1/1\"\n" + f2 + ":Frame x 4 \"2018/1/1 4:00\"\n", true},
      {"colon lines that are no frame lines", f1 + ":Note 1\n  :Other\n" + f2 + "a:b\n", false},
      // Without frames the file is read on from its end: the first row is missing.
      {"no frame lines at all", "1 2 3\n4 5 6\n:Note\n1 2 3\n4 5 6\n:EndFrame\n1 2 3\n4 5 6\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t body = c.frames.size();
    for (std::size_t pad = 0; pad <= body; pad += 3) {
      SCOPED_TRACE(pad);
      for (const bool before : {true, false}) {
        std::string padding(pad + 2, '-');  // a comment line
        padding.front() = '#';
        padding.back() = '\n';
        const std::string content =
            header_text(3, 2) + (before ? padding + c.frames : c.frames + padding);
        const HeaderOutcome one_pass = header_outcome(content, false);
        ASSERT_EQ(one_pass.stopped, c.stops);
        ASSERT_EQ(header_outcome(content, true), one_pass);
      }
    }
  }
}

// A read that fails in the second half reports the frames of both halves and the last line
// beginning with ':' before the failure, wherever that line stands.
TEST(r2c_reader, a_read_failure_in_the_second_half_names_the_last_line_before_it) {
  const std::string frames = frame_text(1, 1, "2018/1/1", 1, 3, 2) + frame_text(2, 2, "2018/1/1", 2, 3, 2);
  const std::string long_line(LineReader::max_line + 16, '7');
  // Comment lines as long as the failing line put the split before it.
  std::string comments;
  std::string comment(std::size_t{1} << 20, '-');
  comment.front() = '#';
  comment.back() = '\n';
  while (comments.size() <= long_line.size() + frames.size()) comments += comment;
  // The failure after frames and another line beginning with ':' in the second half, and
  // after the split with no such line between (the last one is then of the first half).
  for (const std::string& content : {header_text(3, 2) + frames + comments + frames + ":Note\t2\n" + long_line,
                                     header_text(3, 2) + frames + comments + long_line}) {
    const HeaderOutcome one_pass = header_outcome(content, false);
    ASSERT_TRUE(one_pass.stopped);
    EXPECT_EQ(header_outcome(content, true), one_pass);
  }
}

}  // namespace
}  // namespace vrenk
