// The program's r2c reading (`open_r2c_input`, `read_frame`): the hour each frame is due
// at, the grid check and first-frame warnings, and every stop in the program's own lines,
// built here from the library's errors.
#include "gridio/r2c_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

// The unit number is the handle the reader keys its state by and prints in its messages; the slot
// is where the run's `fln` table holds that unit's file name. Each pair is used together in every
// call.
constexpr int hourly_unit = 295;
constexpr int hourly_slot = 65;
constexpr int daily_unit = 298;
constexpr int daily_slot = 68;

// Builds a header with origins 0, deltas 1 and the given counts, ending at ":endHeader" so frames
// can be appended directly. `extra` goes before the count lines, so a count in it would be
// overwritten by the later one.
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

// Writes both frame numbers as `number`, and the stamp as "date hour:00:00.000" in quotes. For
// example, (2, "2018/1/2", 12) gives `:Frame 2 2 "2018/1/2 12:00:00.000"`. There is no newline, so
// callers add it.
std::string frame_line(int number, const std::string& date, int hour) {
  return ":Frame " + std::to_string(number) + " " + std::to_string(number) + " \"" + date + " " + std::to_string(hour) +
         ":00:00.000\"";
}

// The value of frame `id` at (row, col): each frame and cell distinct.
float cell_value(int id, int row, int col) { return static_cast<float>(id * 10000 + row * 100 + col) / 1000.0f; }

// Frame `id` as written by the suite: frame line, rows, ":EndFrame".
std::string frame_text(int id, int number, const std::string& date, int hour, int xcount, int ycount) {
  // Frame rows run 1..ycount and columns 1..xcount, matching the 1-based row numbering that
  // `expect_frame` checks against.
  std::string text = frame_line(number, date, hour) + "\n";
  for (int r = 1; r <= ycount; ++r) {
    for (int c = 1; c <= xcount; ++c) {
      // Same integer that `cell_value` divides by 1000. For id 1, row 2, col 3 it is 10203,
      // written " 10.203".
      const int v = id * 10000 + r * 100 + c;
      char value[24];
      // Printing the whole and fractional parts as integers writes the exact three-decimal text,
      // so the file and `cell_value` name the same decimal value. It needs v >= 0, which holds for
      // every id used here.
      std::snprintf(value, sizeof value, " %d.%03d", v / 1000, v % 1000);
      text += value;
    }
    text += "\n";
  }
  return text + ":EndFrame\n";
}

// Checks that a frame read is frame `id` of xcount x ycount.
void expect_frame(const FrameRead& read, int id, int xcount, int ycount) {
  // A fatal assertion in this void helper returns from the helper only. The calling test goes on,
  // but it is marked failed.
  ASSERT_TRUE(read.has_value());
  // Rows and cols come from the frame read, so a reader that used the run's grid instead of the
  // file's fails here.
  ASSERT_EQ(read->cols, xcount);
  ASSERT_EQ(read->rows, ycount);
  // `row(r)` takes the 1-based row number, while columns within a row are 0-based, hence `c - 1`.
  for (int r = 1; r <= ycount; ++r)
    for (int c = 1; c <= xcount; ++c)
      ASSERT_EQ(read->row(r)[c - 1], cell_value(id, r, c)) << "frame " << id << " row " << r << " col " << c;
}

// A project directory with the debug files, a run on a grid, and the reader's state.
struct Rig {
  // Members are built in declaration order, so `dir` exists before `cwd` changes into it. Relative
  // names such as "data/h.r2c" then resolve inside the temporary directory.
  explicit Rig(int xcount = 3, int ycount = 2) : cwd(dir.path()) {
    captured.open_debug_files(dir.path());
    Run& r = run();
    // The run's grid, which the reader checks each header against. It is the "shd file" column of
    // the mismatch warning, e.g. "80 81" is file 80 against run 81.
    r.pdl_grid.xcount = r.ixr = xcount;
    r.pdl_grid.ycount = r.iyr = ycount;
    // Origins stay at their defaults. A matching header therefore needs origins 0 and deltas 1,
    // which is what `header_text` writes.
    r.pdl_grid.xdelta = r.pdl_grid.ydelta = 1.0f;
  }
  Run& run() { return captured.run; }
  // Stores a file under its name as an event file would give it (backslashes).
  void file(int slot, const std::string& name, const std::string& content) {
    // The file is written under the host's form of the name, while `fln` keeps the backslash form
    // that the reader's messages echo.
    dir.write(native_path(name), content);
    run().fln.set(slot, name);
  }
  // Opens the unit and reads its header. Fatal input throws `fatal_stop` unless
  // `state.stop_run_on_error` is cleared.
  void header(int unit, int slot) { open_r2c_input(run(), state, unit, slot); }
  // `hour` is the run's current hour. A frame comes back only when one is due at that hour;
  // otherwise the result is empty.
  FrameRead frame(int unit, int slot, int hour) { return read_frame(run(), state, unit, slot, hour); }
  // `state.units` is indexed by the unit number itself, not by a position.
  const R2cUnit& unit(int unit) const { return state.units[static_cast<std::size_t>(unit)]; }
  // The console lines written since the last call.
  std::vector<std::string> console() {
    auto lines = test::split_lines(captured.console());
    // Emptying the captured stream makes each call return only what was written since the previous
    // one. Tests call it just to discard lines.
    captured.out.str("");
    return lines;
  }
  std::string debug_log() {
    // Flushes first so that lines still buffered in the log stream are in the file when it is
    // read.
    run().debug_log.flush();
    return test::read_file(dir / "debug/vrenk_debug.txt");
  }

  test::TempDir dir;
  test::ScopedCwd cwd;
  test::CapturedRun captured;
  R2cReaderState state;
};

// Three daily frames stamped at 12:00 on consecutive days. Frame 1 is due at hour 1, and each
// later day's frame 24 hours after it: frame 2 at 25 and frame 3 at 49.
TEST(r2c_reader, daily_frames_are_due_at_hours_1_25_49_and_the_file_closes_after_the_last) {
  Rig rig;
  rig.file(daily_slot, "data\\daily.r2c",
           header_text(3, 2) + frame_text(1, 1, "2018/1/1", 12, 3, 2) + frame_text(2, 2, "2018/1/2", 12, 3, 2) +
               frame_text(3, 3, "2018/1/3", 12, 3, 2));
  // Opening counts the frames and reads ahead to the first frame's stamp. The console then holds
  // only the open line.
  rig.header(daily_unit, daily_slot);
  EXPECT_EQ(rig.console(), std::vector<std::string>{"Opened unit 298  filename   data\\daily.r2c"});
  EXPECT_EQ(rig.unit(daily_unit).frames_counted, 3);
  // Right after the header, the waiting stamp is the first frame's own.
  EXPECT_EQ(rig.unit(daily_unit).waiting_stamp, (FrameStamp{2018, 1, 1, 12}));
  EXPECT_EQ(rig.unit(daily_unit).xcount, 3);
  EXPECT_EQ(rig.unit(daily_unit).ycount, 2);

  struct Due {
    int hour;
    int frame;        // 0: none due
    FrameStamp next;  // the stamp of the frame waiting after the call
  };
  // At hour 1 frame 1 is returned and the day-2 stamp becomes the waiting one, so hours 2 through
  // 24 return nothing. After frame 3 the stamp stays put because no frame follows, and hours 50
  // and 73 return nothing.
  const Due dues[] = {
      {1, 1, {2018, 1, 2, 12}},  {2, 0, {2018, 1, 2, 12}},  {24, 0, {2018, 1, 2, 12}}, {25, 2, {2018, 1, 3, 12}},
      {26, 0, {2018, 1, 3, 12}}, {49, 3, {2018, 1, 3, 12}}, {50, 0, {2018, 1, 3, 12}}, {73, 0, {2018, 1, 3, 12}},
  };
  for (const Due& due : dues) {
    SCOPED_TRACE(due.hour);
    const FrameRead read = rig.frame(daily_unit, daily_slot, due.hour);
    EXPECT_EQ(read.has_value(), due.frame != 0);
    if (due.frame != 0) expect_frame(read, due.frame, 3, 2);
    EXPECT_EQ(rig.unit(daily_unit).waiting_stamp, due.next);
    const std::vector<std::string> closing = {"read_r2c: Closed unit  298  Filename=   data\\daily.r2c"};
    // The close message appears exactly on the call that returns the last frame, never on the
    // empty calls after it.
    EXPECT_EQ(rig.console(), due.frame == 3 ? closing : std::vector<std::string>{});
  }
  EXPECT_FALSE(rig.unit(daily_unit).is_open());
  EXPECT_EQ(rig.unit(daily_unit).frames_read, 3);
  // The close line is also written to the debug log, newline-terminated.
  EXPECT_NE(rig.debug_log().find("read_r2c: Closed unit  298  Filename=   data\\daily.r2c\n"), std::string::npos);
}

// The hourly frames are stamped 2:00, 3:00 and 4:00 on the day whose daily frame is stamped 1:00.
TEST(r2c_reader, hourly_file_one_hour_later_than_the_daily_file_skips_hour_2) {
  Rig rig;
  rig.file(hourly_slot, "hourly.r2c",
           header_text(3, 2) + frame_text(1, 1, "2018/1/1", 2, 3, 2) + frame_text(2, 2, "2018/1/1", 3, 3, 2) +
               frame_text(3, 3, "2018/1/1", 4, 3, 2));
  rig.file(daily_slot, "daily.r2c", header_text(3, 2) + frame_text(7, 1, "2018/1/1", 1, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  // With that 1:00 reference, the hourly 3:00 and 4:00 frames are due at hours 3 and 4. The first
  // hourly frame is still returned at hour 1, so hour 2 finds nothing.
  rig.header(daily_unit, daily_slot);  // read last: its frame 1 is the reference
  // Discards the two open lines so they do not affect later calls.
  rig.console();

  struct Step {
    int hour;
    int frame;
  };
  const Step steps[] = {{1, 1}, {2, 0}, {3, 2}, {4, 3}, {5, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.hour);
    const FrameRead read = rig.frame(hourly_unit, hourly_slot, step.hour);
    EXPECT_EQ(read.has_value(), step.frame != 0);
    if (step.frame != 0) expect_frame(read, step.frame, 3, 2);
  }
}

// Frames 1 and 2 share the 1:00 stamp. After frame 1 is read at hour 1, no later hour up to 5
// returns anything, not even frame 3 stamped 2:00.
TEST(r2c_reader, two_frames_with_one_stamp_hold_back_the_rest_of_the_file) {
  Rig rig;
  rig.file(hourly_slot, "hourly.r2c",
           header_text(3, 2) + frame_text(1, 1, "2018/1/1", 1, 3, 2) + frame_text(2, 2, "2018/1/1", 1, 3, 2) +
               frame_text(3, 3, "2018/1/1", 2, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  expect_frame(rig.frame(hourly_unit, hourly_slot, 1), 1, 3, 2);
  EXPECT_EQ(rig.unit(hourly_unit).frameHour, 1);
  for (int hour = 2; hour <= 5; ++hour) EXPECT_FALSE(rig.frame(hourly_unit, hourly_slot, hour).has_value()) << hour;
  // The waiting frame is still the one found at hour 1, which is what keeps the rest of the file
  // from being read.
  EXPECT_EQ(rig.unit(hourly_unit).waiting_found_at, 1);
}

// A file without frame lines: the first frame's stamp is all zeros (the first-frame
// warning), and the read at hour 1 finds no first row where it looks for it; a grid
// without rows reads as a frame of nothing, after which the file is closed.
TEST(r2c_reader, a_file_without_frames_warns_and_stops_at_its_first_row) {
  // Rows 2 and 0 are checked separately. Each gets a fresh rig, since a stop leaves its unit
  // unusable.
  for (const int rows : {2, 0}) {
    SCOPED_TRACE(rows);
    Rig rig;
    rig.file(hourly_slot, "hourly.r2c", header_text(3, rows));
    rig.header(hourly_unit, hourly_slot);
    // The zero date at hour 0 against the reference 0: 24 x 1721028 + 1.
    std::vector<std::string> warning = {"Opened unit 295  filename   hourly.r2c",
                                        "finished reading 1st frame header in  hourly.r2c",
                                        "frameHour= 41304673",
                                        "WARNING:",
                                        "first frame not labeled as frame # 1",
                                        "in file  hourly.r2c",
                                        ""};
    // With yCount 0 against the run's 2, the grid warning comes between the open line and the
    // first-frame lines.
    if (rows == 0)
      warning.insert(warning.begin() + 1,
                     {"ycount_temp.ne.ycount", "WARNING", "Mismatch between  hourly.r2c", "    and SHD files",
                      "Check files for origins, deltas and counts", "Could be due to # significant digits in header",
                      "   file      shd file", "0.0 0.0", "0.0 0.0", "1.0 1.0", "1.0 1.0", "3 3", "0 2",
                      "Possible problem: pdl file does not match grid", "No problem if intended - eg for Grib2 files"});
    EXPECT_EQ(rig.console(), warning);
    EXPECT_EQ(rig.unit(hourly_unit).frames_counted, 0);
    EXPECT_EQ(rig.unit(hourly_unit).waiting_stamp, (FrameStamp{0, 0, 0, 0}));
    // A zero-row grid needs no rows, so hour 1 returns an empty frame and the file closes at once.
    if (rows == 0) {
      const FrameRead read = rig.frame(hourly_unit, hourly_slot, 1);
      ASSERT_TRUE(read.has_value());
      EXPECT_TRUE(read->values.empty());
      EXPECT_EQ(rig.console(), std::vector<std::string>{"read_r2c: Closed unit  295  Filename=   hourly.r2c"});
      continue;
    }
    // With two rows, the reader meets ":endHeader"-less end of file at row 1. The stop lines give
    // frameHour 1, row 1 and column 4, one past the 3 columns.
    EXPECT_THROW(rig.frame(hourly_unit, hourly_slot, 1), fatal_stop);
    const std::vector<std::string> stop = {" frameHour 1",
                                           " last data read:",
                                           " row   =  1  column=  4",
                                           " unit number  295",
                                           " file name    hourly.r2c",
                                           "",
                                           " program aborted - read_r2c @ 364"};
    EXPECT_EQ(rig.console(), stop);
  }
}

// A tab or spaces before ":Frame" still make the line count as a frame line, so all three are
// counted.
TEST(r2c_reader, indented_frame_lines_are_counted_but_only_the_first_is_read) {
  Rig rig;
  const std::string second = frame_text(2, 2, "2018/1/1", 2, 3, 2);
  rig.file(hourly_slot, "hourly.r2c",
           header_text(3, 2) + "\t" + frame_text(1, 1, "2018/1/1", 1, 3, 2) + "  " + second +
               frame_text(3, 3, "2018/1/1", 3, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  EXPECT_EQ(rig.unit(hourly_unit).frames_counted, 3);
  // One console line only: the tab-indented frame 1 is taken as the first frame, so no first-frame
  // warning follows.
  EXPECT_EQ(rig.console().size(), 1u);  // no first-frame warning: the indented frame 1 is found
  expect_frame(rig.frame(hourly_unit, hourly_slot, 1), 1, 3, 2);
  // The space-indented frame 2 is not returned at its hour, though frame 3 after it is read at
  // hour 3.
  EXPECT_FALSE(rig.frame(hourly_unit, hourly_slot, 2).has_value());
  expect_frame(rig.frame(hourly_unit, hourly_slot, 3), 3, 3, 2);
}

// File 100 x 80 against the run's 100 x 81: one differing count, so one "…ne…" line before the
// warning block.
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
  // The mismatch is recorded on the unit as well as printed.
  EXPECT_TRUE(rig.unit(hourly_unit).grid_differs);
  // Reading uses the file's 80 rows, not the run's 81.
  expect_frame(rig.frame(hourly_unit, hourly_slot, 1), 1, 100, 80);
}

// Each differing value gets its own line, in the order xorigin, yorigin, xdelta, ydelta, xcount.
// Differences within 0.001 pass unreported.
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
    // The frame is written with 4 columns but never read here; only the header's lines are
    // checked.
    rig.file(hourly_slot, "h.r2c", text + frame_text(1, 1, "2018/1/1", 1, 4, 2));
    rig.header(hourly_unit, hourly_slot);
    const auto lines = rig.console();
    // Guards the slice below, which would run past the end if too few lines came out.
    ASSERT_GE(lines.size(), 1u + c.differences.size());
    // The differing-value lines come straight after the open line. The cast gives the iterator
    // offset a signed type.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + static_cast<long>(c.differences.size())),
              c.differences);
    // Any difference adds the fixed 14-line warning block, from "WARNING" to "No problem if
    // intended". A grid with no difference leaves only the open line.
    EXPECT_EQ(lines.size(), c.differences.empty() ? 1u : 1u + c.differences.size() + 14u);
  }
}

// Three units with three grids. The daily and wide files differ from the run's 4 x 3 and warn, yet
// each frame is read with its own file's counts.
TEST(r2c_reader, each_file_is_read_with_its_own_grid) {
  Rig rig(4, 3);
  rig.file(hourly_slot, "hourly.r2c",
           header_text(4, 3) + frame_text(1, 1, "2018/1/1", 1, 4, 3) + frame_text(2, 2, "2018/1/1", 2, 4, 3));
  rig.file(daily_slot, "daily.r2c", header_text(2, 2) + frame_text(5, 1, "2018/1/1", 1, 2, 2));
  rig.file(90, "wide.r2c", header_text(6, 4) + frame_text(8, 1, "2018/1/1", 1, 6, 4));
  rig.header(hourly_unit, hourly_slot);
  rig.header(daily_unit, daily_slot);
  // Unit 400 in slot 90 shows that handles other than the two named pairs work the same way.
  rig.header(400, 90);
  expect_frame(rig.frame(hourly_unit, hourly_slot, 1), 1, 4, 3);
  expect_frame(rig.frame(daily_unit, daily_slot, 1), 5, 2, 2);
  expect_frame(rig.frame(400, 90, 1), 8, 6, 4);
  // Hourly frame 2 is still due after reads on the other units, so each unit's position is kept
  // apart.
  expect_frame(rig.frame(hourly_unit, hourly_slot, 2), 2, 4, 3);
}

// Each case stops while the header is opened. Both the console lines and the unit left closed are
// checked.
TEST(r2c_reader, fatal_messages) {
  struct Case {
    std::string name;
    std::optional<std::string> content;  // none: the file does not exist
    bool directory = false;
    std::vector<std::string> console;
  };
  const std::string opened = "Opened unit 295  filename   data\\h.r2c";
  const std::string grid_warning_end = "No problem if intended - eg for Grib2 files";
  // The header declares 2000 x 2000 but the file holds one value. The stop compares the grid
  // against the file's size in characters, so the expected line uses `large.size()`.
  const std::string large = header_text(2000, 2000) + frame_text(1, 1, "2018/1/1", 1, 1, 1);
  // Parse errors end with "FILE= " and a space, while bad values print "FILE=" and "Program
  // aborted: bad value in input file". Echoed lines lose leading blanks and a trailing tab, but
  // keep trailing spaces after a value.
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
       {opened, "ERROR parsing data\\h.r2c", "   in line: :xCount", "FILE= data\\h.r2c", " Stopped in read_r2c @ 137"}},
      {"count that is not an integer",
       ":xCount 3.5  \n",
       false,
       {opened, "ERROR: '3.5' is not an integer", "   in line: :xCount 3.5  ", "FILE=data\\h.r2c",
        "Program aborted: bad value in input file"}},
      {"origin that is not a real",
       ":xOrigin 1.2.3\n",
       false,
       {opened, "ERROR: '1.2.3' is not a real number", "   in line: :xOrigin 1.2.3", "FILE=data\\h.r2c",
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
      {"grid larger than its file",
       large,
       false,
       {opened,
        "xcount_temp.ne.xcount",
        "ycount_temp.ne.ycount",
        "WARNING",
        "Mismatch between  data\\h.r2c",
        "    and SHD files",
        "Check files for origins, deltas and counts",
        "Could be due to # significant digits in header",
        "   file      shd file",
        "0.0 0.0",
        "0.0 0.0",
        "1.0 1.0",
        "1.0 1.0",
        "2000 3",
        "2000 2",
        "Possible problem: pdl file does not match grid",
        grid_warning_end,
        "ERROR: data\\h.r2c declares a grid of 2000 rows x 2000 columns,",
        "more values than its " + std::to_string(large.size()) + " characters can hold",
        " Stopped in read_r2c: grid larger than its file"}},
      {"grid too large for memory",
       header_text(2147483647, 2147483647),
       false,
       {opened,
        "xcount_temp.ne.xcount",
        "ycount_temp.ne.ycount",
        "WARNING",
        "Mismatch between  data\\h.r2c",
        "    and SHD files",
        "Check files for origins, deltas and counts",
        "Could be due to # significant digits in header",
        "   file      shd file",
        "0.0 0.0",
        "0.0 0.0",
        "1.0 1.0",
        "1.0 1.0",
        "2147483647 3",
        "2147483647 2",
        "Possible problem: pdl file does not match grid",
        grid_warning_end,
        "finished reading 1st frame header in  data\\h.r2c",
        "frameHour= 41304673",
        "WARNING:",
        "first frame not labeled as frame # 1",
        "in file  data\\h.r2c",
        "",
        "Error with allocation of inarray in read_r2c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // The name is set without a file, so each case decides for itself what exists at that path.
    rig.run().fln.set(hourly_slot, "data\\h.r2c");
    // The backslash name resolves to "data/h.r2c" on the host, so the content goes there.
    if (c.content) rig.dir.write("data/h.r2c", *c.content);
    if (c.directory) std::filesystem::create_directories(rig.dir / "data/h.r2c");
    EXPECT_THROW(rig.header(hourly_unit, hourly_slot), fatal_stop);
    EXPECT_EQ(rig.console(), c.console);
    // The unit is closed after every stop, whichever check raised it.
    EXPECT_FALSE(rig.unit(hourly_unit).is_open());
  }
}

// The second frame's rows are "1 2 3" then "4 x 6". The stop names row 2 and column 4, the place
// after the row being read.
TEST(r2c_reader, a_bad_row_stops_with_the_rows_place) {
  Rig rig;
  rig.file(
      hourly_slot, "h.r2c",
      header_text(3, 2) + frame_text(1, 1, "2018/1/1", 1, 3, 2) + frame_line(2, "2018/1/1", 2) + "\n1 2 3\n4 x 6\n");
  rig.header(hourly_unit, hourly_slot);
  rig.console();
  // The first frame reads normally, so the stop comes only at the hour the bad frame is due.
  expect_frame(rig.frame(hourly_unit, hourly_slot, 1), 1, 3, 2);
  EXPECT_THROW(rig.frame(hourly_unit, hourly_slot, 2), fatal_stop);
  EXPECT_EQ(rig.console(), (std::vector<std::string>{" frameHour 2", " last data read:", " row   =  2  column=  4",
                                                     " unit number  295", " file name    h.r2c", "",
                                                     " program aborted - read_r2c @ 364"}));
  // The stop also closes the unit.
  EXPECT_FALSE(rig.unit(hourly_unit).is_open());
}

// A tool that follows the program's reading gets the fault with the program's lines.
TEST(r2c_reader, a_tool_gets_the_fault_with_the_programs_lines) {
  Rig rig;
  // With stops turned off, each fault is thrown as `input_fault` rather than printed and stopped.
  rig.state.stop_run_on_error = false;
  rig.file(hourly_slot, "h.r2c", ":xCount abc\n");
  try {
    rig.header(hourly_unit, hourly_slot);
    ADD_FAILURE() << "no fault";
  } catch (const input_fault& e) {
    // The fault keeps the library's error kind.
    EXPECT_EQ(e.code(), r2c::error::kind::bad_number);
    // Its `what()` gives a one-line message naming the file, the line number and the keyword.
    EXPECT_STREQ(e.what(), "h.r2c, line 1: ':xCount' has 'abc', not a whole number");
    // Its `lines()` are the lines the program would print on a stop.
    EXPECT_EQ(e.lines(), (std::vector<std::string>{"ERROR: 'abc' is not an integer", "   in line: :xCount abc",
                                                   "FILE=h.r2c", "Program aborted: bad value in input file"}));
  }
  // A fault on one unit leaves the state usable for opening another.
  rig.run().fln.set(daily_slot, "missing.r2c");
  try {
    rig.header(daily_unit, daily_slot);
    ADD_FAILURE() << "no fault";
  } catch (const input_fault& e) {
    EXPECT_EQ(e.code(), r2c::error::kind::not_found);
    // A missing file carries the same closing line as the stopping path.
    EXPECT_EQ(e.lines().back(), "Program aborted in read_r2c @ 95");
  }
}

// A pipe has no end for the frame count to reach: it is refused like a directory, before
// it is opened (opening it would wait for a writer).
TEST(r2c_reader, a_pipe_named_as_the_file_is_refused) {
  Rig rig;
  rig.run().fln.set(hourly_slot, "data\\h.r2c");
  std::filesystem::create_directories(rig.dir / "data");
  // Creates a named pipe at the path. The assertion ends the test if the platform refuses.
  ASSERT_EQ(::mkfifo((rig.dir / "data/h.r2c").c_str(), 0600), 0);
  EXPECT_THROW(rig.header(hourly_unit, hourly_slot), fatal_stop);
  // Same lines as a directory, because the refusal happens before the open.
  EXPECT_EQ(rig.console(),
            (std::vector<std::string>{"Problems opening file", "data\\h.r2c", " Stopped in read_r2c @ 89"}));
}

TEST(r2c_reader, handle_outside_1_to_999_stops) {
  // Zero, a negative number and 1000 all lie outside the accepted handles.
  for (const int unit : {0, -1, 1000}) {
    SCOPED_TRACE(unit);
    Rig rig;
    // No file is stored in the slot, so the range check stops the call before any file name
    // matters.
    EXPECT_THROW(rig.header(unit, hourly_slot), fatal_stop);
    const std::vector<std::string> expected = {"read_r2c: unit number " + std::to_string(unit) + " is outside 1 to 999",
                                               "Program aborted in read_r2c"};
    EXPECT_EQ(rig.console(), expected);
  }
}

// Reopening unit 295 with a new file in the same slot must drop everything kept from the first
// file.
TEST(r2c_reader, handle_reused_for_the_next_event_starts_afresh) {
  Rig rig;
  rig.file(hourly_slot, "one.r2c", header_text(3, 2) + frame_text(1, 1, "2018/1/1", 1, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  EXPECT_TRUE(rig.frame(hourly_unit, hourly_slot, 1).has_value());
  // After the only frame is read the unit is closed, so the same hour returns nothing.
  EXPECT_FALSE(rig.frame(hourly_unit, hourly_slot, 1).has_value());  // closed: nothing more to read
  rig.console();
  rig.file(hourly_slot, "two.r2c",
           header_text(3, 2) + frame_text(4, 1, "2018/6/1", 1, 3, 2) + frame_text(6, 2, "2018/6/1", 2, 3, 2));
  rig.header(hourly_unit, hourly_slot);
  // Only the open line: no close, warning or leftover message from the first file.
  EXPECT_EQ(rig.console().size(), 1u);
  // The count of frames read restarts at zero.
  EXPECT_EQ(rig.unit(hourly_unit).frames_read, 0);
  expect_frame(rig.frame(hourly_unit, hourly_slot, 1), 4, 3, 2);
  // The new file's frames come back at hours 1 and 2, though its dates are months after the first
  // file's.
  expect_frame(rig.frame(hourly_unit, hourly_slot, 2), 6, 3, 2);
}

}  // namespace
}  // namespace vrenk
