// The program's lines for its inputs (`open_event_inputs`, `walk_event_hours`): the
// notes as the inputs open and end, the grid check and first-frame warnings, and every
// stop in the program's own lines, built here from the project library's notices and the
// r2c library's errors. When each frame is due is the project library's (tests/project).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "gridio/merge_schedule.hpp"
#include "support/r2c_text.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using test::r2c_frame;
using test::r2c_frame_line;
using test::r2c_header;

// A project directory with the debug files, a run on a grid, and the run's inputs.
struct Rig {
  // dir is declared before cwd, so the directory exists when cwd switches into it. Each count is
  // set in both pdl_grid and ixr/iyr, so the grid check compares against one value. The origins
  // stay 0 and the deltas are 1.0, which are the "0.0" and "1.0" lines in the mismatch warnings.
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
    // The file is written at the native form of the name, while fln keeps the backslash form that
    // the messages show.
    dir.write(native_path(name), content);
    run().fln.set(slot, name);
  }
  void open() { open_event_inputs(run(), inputs); }
  void walk(std::int32_t last_hour) {
    project::HourVisitor nothing;
    // The visitor does nothing, so only the reads and their console lines are checked.
    walk_event_hours(run(), inputs, last_hour, nothing);
  }
  // The console lines written since the last call.
  std::vector<std::string> console() {
    auto lines = test::split_lines(captured.console());
    // Emptying the captured stream makes each call return just the lines written since the
    // previous one.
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
  ProgramInputs inputs;
};

// A header matching the rig's default 3 by 2 grid, followed by a single frame.
const std::string one_frame = r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 1, 3, 2);

TEST(input_lines, the_inputs_open_and_close_after_their_last_frames) {
  Rig rig;
  rig.file(kHourlySlot, "data\\hourly.r2c", one_frame + r2c_frame(2, 2, "2018/1/1", 2, 3, 2));
  rig.file(kDailySlot, "data\\daily.r2c", one_frame);
  rig.open();
  // open_event_inputs opens the hourly input and reads its header, then does the same for the
  // daily input, each under its own unit.
  EXPECT_EQ(rig.console(),
            (std::vector<std::string>{
                "Opened unit 295  filename   data\\hourly.r2c", "Finished reading the header in  data\\hourly.r2c",
                "Opened unit 298  filename   data\\daily.r2c", "Finished reading the header in  data\\daily.r2c"}));
  // Walking to hour 3 reads past the last frame of each file, so both are closed.
  rig.walk(3);
  // The daily file ends with its frame of hour 1, the hourly one with its frame of hour 2.
  const std::vector<std::string> closed = {"read_r2c: Closed unit  298  Filename=   data\\daily.r2c",
                                           "read_r2c: Closed unit  295  Filename=   data\\hourly.r2c"};
  EXPECT_EQ(rig.console(), closed);
  // The debug log records the two closings in the same order as the console.
  EXPECT_NE(rig.debug_log().find(closed[0] + "\n" + closed[1] + "\n"), std::string::npos);

  // The next event's files: opened afresh under the same handles.
  rig.file(kHourlySlot, "two.r2c", one_frame);
  rig.file(kDailySlot, "three.r2c", one_frame);
  rig.open();
  // Four lines again: an "Opened" and a "Finished" line for each file.
  EXPECT_EQ(rig.console().size(), 4u);
  rig.walk(1);
  EXPECT_EQ(rig.console(), (std::vector<std::string>{"read_r2c: Closed unit  298  Filename=   three.r2c",
                                                     "read_r2c: Closed unit  295  Filename=   two.r2c"}));
}

// A file without frame lines: the first frame's stamp is all zeros (the first-frame
// warning), and the read at hour 1 finds no first row where it expects it; a grid without
// rows reads as a frame of nothing, after which the file is closed.
TEST(input_lines, a_file_without_frames_warns_and_stops_at_its_first_row) {
  for (const int rows : {2, 0}) {
    SCOPED_TRACE(rows);
    Rig rig;
    // The daily file has no frame numbered 1: the reference stays 0 for both.
    rig.file(kHourlySlot, "hourly.r2c", r2c_header(3, rows));
    // The daily file's only frame is numbered 5, as the comment below notes.
    rig.file(kDailySlot, "daily.r2c", r2c_header(3, rows) + r2c_frame(1, 5, "2018/1/1", 1, 3, rows));
    rig.open();
    // The zero date at hour 0 against the reference 0: 24 x 1721028 + 1.
    std::vector<std::string> warning = {"Opened unit 295  filename   hourly.r2c",
                                        "finished reading 1st frame header in  hourly.r2c",
                                        "frameHour= 41304673",
                                        "WARNING:",
                                        "first frame not labeled as frame # 1",
                                        "in file  hourly.r2c",
                                        ""};
    // With zero rows, the header's ycount 0 differs from the rig's 2, so the grid mismatch block
    // comes right after the "Opened" line, ahead of the first-frame warning.
    if (rows == 0)
      warning.insert(warning.begin() + 1,
                     {"ycount_temp.ne.ycount", "WARNING", "Mismatch between  hourly.r2c", "    and SHD files",
                      "Check files for origins, deltas and counts", "Could be due to # significant digits in header",
                      "   file      shd file", "0.0 0.0", "0.0 0.0", "1.0 1.0", "1.0 1.0", "3 3", "0 2",
                      "Possible problem: pdl file does not match grid", "No problem if intended - eg for Grib2 files"});
    const auto lines = rig.console();
    ASSERT_GE(lines.size(), warning.size());
    // Only the leading lines are compared; the lines after the warning are not fixed here.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(warning.size())), warning);
    if (rows == 0) {
      // With no rows, the empty frame reads without error and both files close.
      rig.walk(1);
      EXPECT_EQ(rig.console(), (std::vector<std::string>{"read_r2c: Closed unit  298  Filename=   daily.r2c",
                                                         "read_r2c: Closed unit  295  Filename=   hourly.r2c"}));
      continue;
    }
    // With two rows expected and none in the file, the read at hour 1 stops. The daily file was
    // already closed, so its closing line comes before the stop message.
    EXPECT_THROW(rig.walk(1), fatal_stop);
    const std::vector<std::string> stop = {"read_r2c: Closed unit  298  Filename=   daily.r2c",
                                           " frameHour 1",
                                           " last data read:",
                                           " row   =  1  column=  4",
                                           " unit number  295",
                                           " file name    hourly.r2c",
                                           "",
                                           " program aborted - read_r2c @ 364"};
    EXPECT_EQ(rig.console(), stop);
  }
}

TEST(input_lines, a_grid_of_80_rows_against_81_warns) {
  Rig rig(100, 81);
  rig.file(kHourlySlot, "hourly.r2c", r2c_header(100, 80) + r2c_frame(1, 1, "2018/1/1", 1, 100, 80));
  rig.file(kDailySlot, "daily.r2c", r2c_header(100, 81) + r2c_frame(1, 1, "2018/1/1", 1, 100, 81));
  rig.open();
  // A single differing count gives the warning, and the open still goes on to the daily file.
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
                                             "No problem if intended - eg for Grib2 files",
                                             "Finished reading the header in  hourly.r2c",
                                             "Opened unit 298  filename   daily.r2c",
                                             "Finished reading the header in  daily.r2c"};
  EXPECT_EQ(rig.console(), expected);
}

TEST(input_lines, the_grid_check_names_each_differing_value) {
  struct Case {
    std::string extra;  // header lines that override the matching grid
    std::vector<std::string> differences;
  };
  // Differences up to 0.001 are not reported. Each differing value gets its own line, then 14
  // fixed warning lines follow.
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
    std::string text = r2c_header(3, 2);
    // Later keywords overwrite earlier ones, so inserting before ":endHeader" makes the overrides
    // win.
    text.insert(text.find(":endHeader"), c.extra);
    rig.file(kHourlySlot, "h.r2c", text + r2c_frame(1, 1, "2018/1/1", 1, 4, 2));
    rig.file(kDailySlot, "d.r2c", one_frame);
    rig.open();
    const auto lines = rig.console();
    ASSERT_GE(lines.size(), 1u + c.differences.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + static_cast<long>(c.differences.size())),
              c.differences);
    // One "Opened" line, then the difference lines plus the 14-line warning when any value
    // differs, then 3 lines for the rest of the opening: 1 + 2 + 14 + 3 = 20 for two differences,
    // and 1 + 3 = 4 for none.
    EXPECT_EQ(lines.size(), (c.differences.empty() ? 1u : 1u + c.differences.size() + 14u) + 3u);
  }
}

TEST(input_lines, stops_in_the_programs_lines) {
  struct Case {
    std::string name;
    std::optional<std::string> content;  // none: the file does not exist
    bool directory = false;
    std::vector<std::string> console;
  };
  const std::string opened = "Opened unit 295  filename   data\\h.r2c";
  const std::string grid_warning_end = "No problem if intended - eg for Grib2 files";
  const std::string large = r2c_header(2000, 2000) + r2c_frame(1, 1, "2018/1/1", 1, 1, 1);
  // In "grid larger than its file", the last message gives the file's size from large.size(): 2000
  // by 2000 values are weighed against the characters the file holds, and the stop comes after the
  // grid warning.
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
       "  :FileType R2C ASCII\n" + r2c_header(3, 2),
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
       r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 1, 3, 2) + ":Frame 2 2 \"2018/1/2\"\n",
       false,
       {opened, "ERROR parsing data\\h.r2c", "   in line: :Frame 2 2 \"2018/1/2\"", "FILE= data\\h.r2c",
        " Stopped in read_r2c @ 208"}},
      {"frame number that is not an integer",
       r2c_header(3, 2) + ":Frame one 1 \"2018/1/2 1:00\"\n",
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
       r2c_header(2147483647, 2147483647),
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
    // The name is set without writing a file, so a case with no content leaves the path missing.
    rig.run().fln.set(kHourlySlot, "data\\h.r2c");
    rig.file(kDailySlot, "daily.r2c", one_frame);  // never reached
    if (c.content) rig.dir.write("data/h.r2c", *c.content);
    // A directory at the file's path tests the open failure, not the missing-file one.
    if (c.directory) std::filesystem::create_directories(rig.dir / "data/h.r2c");
    EXPECT_THROW(rig.open(), fatal_stop);
    EXPECT_EQ(rig.console(), c.console);
    // After a failed open, no event input is left in inputs.
    EXPECT_FALSE(rig.inputs.event.has_value());
  }
}

// A bad row stops the run with its place, the input's handle and its frame's hour.
TEST(input_lines, a_bad_row_stops_with_the_rows_place) {
  // Each slot takes a turn as the faulty file, with the other slot holding a good one.
  for (const int slot : {kHourlySlot, kDailySlot}) {
    SCOPED_TRACE(slot);
    Rig rig;
    // The second frame's second row holds "x", so the stop names row 2 and frame hour 2.
    rig.file(slot, "h.r2c", one_frame + r2c_frame_line(2, "2018/1/1", 2) + "\n1 2 3\n4 x 6\n");
    rig.file(slot == kHourlySlot ? kDailySlot : kHourlySlot, "other.r2c", one_frame);
    rig.open();
    // The opening lines are discarded, so the comparison sees only what the walk writes.
    rig.console();
    EXPECT_THROW(rig.walk(3), fatal_stop);
    // The good file ends at hour 1 and is closed before the bad row is met, so its closing line
    // comes first.
    const std::string other = slot == kHourlySlot ? "298" : "295";
    EXPECT_EQ(rig.console(),
              (std::vector<std::string>{"read_r2c: Closed unit  " + other + "  Filename=   other.r2c", " frameHour 2",
                                        " last data read:", " row   =  2  column=  4",
                                        " unit number  " + std::to_string(slot == kHourlySlot ? 295 : 298),
                                        " file name    h.r2c", "", " program aborted - read_r2c @ 364"}));
  }
}

// A pipe has no end for the frame count to reach: it is refused like a directory, before
// it is opened (opening it would wait for a writer).
TEST(input_lines, a_pipe_named_as_the_file_is_refused) {
  Rig rig;
  rig.run().fln.set(kHourlySlot, "data\\h.r2c");
  std::filesystem::create_directories(rig.dir / "data");
  // mkfifo makes a named pipe at the file's path; the expected lines match the directory case.
  ASSERT_EQ(::mkfifo((rig.dir / "data/h.r2c").c_str(), 0600), 0);
  EXPECT_THROW(rig.open(), fatal_stop);
  EXPECT_EQ(rig.console(),
            (std::vector<std::string>{"Problems opening file", "data\\h.r2c", " Stopped in read_r2c @ 89"}));
}

// The daily input's faults name its handle and slot.
TEST(input_lines, a_missing_daily_input_names_its_handle_and_slot) {
  Rig rig;
  // The hourly input opens fully before the daily one is tried.
  rig.file(kHourlySlot, "h.r2c", one_frame);
  rig.run().fln.set(kDailySlot, "radcl\\daily.r2c");
  EXPECT_THROW(rig.open(), fatal_stop);
  // The daily input's not-found message gives its own slot number and unit, in the same form as
  // the hourly one.
  EXPECT_EQ(rig.console(),
            (std::vector<std::string>{"Opened unit 295  filename   h.r2c", "Finished reading the header in  h.r2c",
                                      "Attempting to open file name ", "radcl\\daily.r2c", "Fln number   68",
                                      "Unit number  298", "but it is not found (in this location)",
                                      "Program aborted in read_r2c @ 95"}));
}

}  // namespace
}  // namespace vrenk
