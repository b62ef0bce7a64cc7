// The program's r2c writing (`create_r2c_output`, `write_frame`): its layout codes, its
// console echo, its frames on the run's grid, its closing lines, its stops, and the names
// of its outputs as they are written and closed.
#include "gridio/r2c_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using test::split_lines;

// The handle the writer keys its files by: `state.files.at(unit)` finds the file, and the console
// and closing lines print it as "40".
constexpr std::int32_t unit = 40;
// The slot of `run.fln` that holds the output's name; `create_r2c_output` reads the name from this
// slot.
constexpr std::int32_t fln_no = 10;
// A frame count far above any frame number used here, so `frame()` closes the file only when a
// test passes a smaller count.
constexpr std::int32_t frames = 9000;
// The header's last line exactly as the writer pads it, 30 spaces after ":endHeader";
// `frames_written` splits the output at this line.
const std::string end_header = ":endHeader" + std::string(30, ' ');

// A project directory with the output named in slot 10, a run on a grid of 2 rows x 3
// columns, and a header such as the event loop gives.
struct r2c_writer : ::testing::Test {
  // Working in the temporary directory makes relative names such as "out.r2c" land there, and lets
  // the tests check the files by their plain names.
  r2c_writer() : cwd(dir.path()) {
    // The debug log under debug/vrenk_debug.txt must exist, because the closing test reads the
    // "Closed unit" lines back from it.
    captured.open_debug_files(dir.path());
    run.fln.set(fln_no, "out.r2c");
    // The run's grid, 3 columns by 2 rows, gives each frame its shape, so `values` must hold 6
    // cells.
    run.ixr = 3;
    run.iyr = 2;
    header.writtenby = "vrenk.exe";
    header.name = "Precipitation";
    header.projection = "UTM";
    header.ellipsoid = "GRS80";
    header.zone = 17;
    header.sourcefile = "radcl\\hourly.r2c";
    header.xcount = 3;
    header.ycount = 2;
    header.attributes = {{"Class", 1}};
    header.comments = {{"hourly to daily ratio", 0.25f}, {"second comment", -1.5f}, {"third", 12345.678f}};
    // With a fixed creation time, the header's ":CreationDate" is predictable: tm_mon 2 is March
    // because `std::tm` counts months from 0, which gives "2024-03-07  09:05".
    std::tm fixed{};
    fixed.tm_year = 2024 - 1900;
    fixed.tm_mon = 2;
    fixed.tm_mday = 7;
    fixed.tm_hour = 9;
    fixed.tm_min = 5;
    state.fixed_creation_time = fixed;
  }

  // Layout code 9 is fixed(6, 2), so 12.5 prints as " 12.50" in a field of 6 characters.
  void create(std::int32_t format_no = 9) { create_r2c_output(run, state, unit, fln_no, header, format_no); }
  void frame(std::int32_t frame_no, std::int32_t no_frames = frames) {
    // Each frame is stamped 2018-01-05 at the hour equal to its number, so frame 2 reads
    // "2:00:00.000".
    write_frame(run, state, unit, fln_no, no_frames, frame_no, FrameStamp{2018, 1, 5, frame_no}, values);
  }
  std::vector<std::string> output(const std::string& name = "out.r2c") {
    // Closing first writes what is buffered and gives the file its final name; without this the
    // named file would be missing or stale.
    state.close_all();
    return split_lines(test::read_file(dir / name));
  }
  std::vector<std::string> console() {
    auto lines = split_lines(captured.console());
    // Emptying the captured stream makes each call return only the echo since the previous call.
    captured.out.str("");
    return lines;
  }
  // The output lines after ":endHeader".
  std::vector<std::string> frames_written() {
    const auto lines = output();
    const auto at = std::find(lines.begin(), lines.end(), end_header);
    EXPECT_NE(at, lines.end());
    // When the header's end is missing, this returns an empty range instead of stepping past
    // `end()`.
    return {at == lines.end() ? at : at + 1, lines.end()};
  }

  test::TempDir dir;
  test::ScopedCwd cwd;
  test::CapturedRun captured;
  vrenk::Run& run = captured.run;
  R2cWriterState state;
  r2c::Header header;
  // 1000.0 needs 7 characters at 2 decimals and so overflows a width of 6 as "******"; -0.004
  // rounds to "-0.00", which keeps its sign.
  std::vector<float> values = {0.0f, 1.25f, 12.5f, 1000.0f, -0.004f, 999.99f};
};

TEST_F(r2c_writer, the_header_is_echoed_with_its_comments_and_dated_by_the_state) {
  create();
  // The echo lists each header comment with its value in a right-aligned field, and 12345.678f
  // shows its float rounding as 12345.6777344.
  EXPECT_EQ(console(), (std::vector<std::string>{"", "In write_r2c opened unit= 40", " filename= out.r2c",
                                                 "hourly to daily ratio                          0.2500000",
                                                 "second comment                                -1.5000000",
                                                 "third                                      12345.6777344"}));
  const auto lines = output();
  ASSERT_GE(lines.size(), 10u);
  // The creation date is the tenth line of the header.
  EXPECT_EQ(lines[9], ":CreationDate       2024-03-07  09:05");
  EXPECT_EQ(lines.back(), end_header);
  // At debug level 0 the creation echo is not printed at all.
  run.debug_level = 0;
  create();
  EXPECT_TRUE(console().empty());
}

// The program's layout codes.
TEST(r2c_writer_layouts, each_code_names_its_layout) {
  using r2c::Layout;
  struct Case {
    std::int32_t format_no;
    Layout layout;
  };
  const Case cases[] = {
      {0, Layout::fixed(5, 0)},  {1, Layout::fixed(5, 1)},      {2, Layout::fixed(5, 2)},
      {3, Layout::fixed(6, 3)},  {4, Layout::fixed(7, 4)},      {5, Layout::fixed(8, 5)},
      {6, Layout::fixed(9, 6)},  {7, Layout::exponent(12, 6)},  {8, Layout::exponent(10, 3)},
      {9, Layout::fixed(6, 2)},  {10, Layout::fixed(10, 0)},    {11, Layout::fixed(8, 3)},
      {12, Layout::fixed(8, 2)}, {13, Layout::exponent(12, 6)}, {-1, Layout::exponent(12, 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format_no);
    // Codes outside 0 to 12, such as 13 and -1, fall back to exponent(12, 6), the same layout as
    // code 7.
    EXPECT_TRUE(value_layout(c.format_no) == c.layout);
  }
}

TEST_F(r2c_writer, frames_are_numbered_and_written_in_the_layout_of_the_file) {
  create();
  frame(1);
  frame(2);
  EXPECT_EQ(frames_written(),
            (std::vector<std::string>{":Frame         1         1   \"2018/1/5  1:00:00.000\"", "   0.00   1.25  12.50",
                                      " ******  -0.00 999.99", ":EndFrame",
                                      ":Frame         2         2   \"2018/1/5  2:00:00.000\"", "   0.00   1.25  12.50",
                                      " ******  -0.00 999.99", ":EndFrame"}));
  // The overflow record builds up over the frames of one file; both frames hold the 1000.0 cell.
  EXPECT_EQ(state.files.at(unit).overflow, (r2c::Overflow{2, 1, 2, 1}));
  // Code 3 is fixed(6, 3), so the first row becomes "  0.000  1.250 12.500".
  create(3);  // a new file starts its count afresh
  EXPECT_EQ(state.files.at(unit).overflow, r2c::Overflow{});
  frame(1);
  EXPECT_EQ(frames_written().at(1), "  0.000  1.250 12.500");
}

// The merge's frames have the run's grid, whatever the header declares (a pdl file of the
// old layout leaves the grid record, and so the header's counts, at 0).
TEST_F(r2c_writer, frames_have_the_runs_grid_whatever_the_header_declares) {
  // Zeroed header counts are still written into the header, but they do not change the 2 by 3
  // shape of the frames.
  header.xcount = header.ycount = 0;
  create();
  frame(1);
  const auto lines = output();
  EXPECT_NE(std::find(lines.begin(), lines.end(), ":xCount                            0"), lines.end());
  // The last line is ":EndFrame", so the two lines before it are the frame's two rows.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end() - 1),
            (std::vector<std::string>{"   0.00   1.25  12.50", " ******  -0.00 999.99"}));
}

TEST_F(r2c_writer, the_last_announced_frame_closes_the_file) {
  struct Case {
    std::int32_t no_frames, frame_no;
    std::string closed;  // the closing line, or empty
  };
  // These cases show that a frame numbered at or past the announced count closes the file, and an
  // announced count of 0 closes it on frame 1 too.
  const Case cases[] = {
      {2, 1, ""},
      {1, 1, "Closed unit  40  Filename=   out.r2c fr # 1 1"},
      {0, 1, "Closed unit  40  Filename=   out.r2c fr # 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.no_frames);
    create();
    // Drains the creation echo, so only a closing line can remain in the console.
    console();
    frame(c.frame_no, c.no_frames);
    EXPECT_EQ(state.files.at(unit).is_open(), c.closed.empty());
    EXPECT_EQ(console(), c.closed.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.closed});
  }
  // The log is flushed so its closing lines are on disk; the creation echo does not appear in it.
  run.debug_log.flush();
  EXPECT_EQ(split_lines(test::read_file(dir / "debug/vrenk_debug.txt")),
            (std::vector<std::string>{"Closed unit  40  Filename=   out.r2c fr # 1 1",
                                      "Closed unit  40  Filename=   out.r2c fr # 0 0"}));
}

TEST_F(r2c_writer, programming_errors_stop_before_anything_is_written) {
  struct Case {
    std::string what;
    bool open;
    std::int32_t frame_no;
    std::size_t cells;
    std::string message;
  };
  const Case cases[] = {
      {"not open", false, 1, 6, "write_frame called for unit 40 which is not open"},
      {"frame out of order", true, 2, 6, "write_frame called with frame_no 2 after 0 frames"},
      {"cells", true, 1, 5, "write_frame called with 5 values for frames of 2 rows x 3 columns"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Dropping every file leaves unit 40 unopened for the first case, and lets each later case
    // start afresh.
    state.files.clear();
    if (c.open) create();
    console();
    values.resize(c.cells);
    // Each check fails before a frame line is written, prints the four lines below and throws
    // `fatal_stop`.
    EXPECT_THROW(frame(c.frame_no), fatal_stop);
    EXPECT_EQ(console(), (std::vector<std::string>{"Programming error", c.message, "",
                                                   "Program aborted due to programming error"}));
    if (c.open) {
      EXPECT_TRUE(frames_written().empty());
    }
  }
}

TEST_F(r2c_writer, an_output_that_cannot_be_created_stops_the_run) {
  std::filesystem::create_directory(dir / "adir");
  struct Case {
    std::string name;
    int ios;
  };
  // A directory gives EISDIR; an empty name and a name under a missing directory give ENOENT.
  const Case cases[] = {
      {"missing\\out.r2c", ENOENT},
      {"adir", EISDIR},
      {"", ENOENT},
      {"a_name_of_more_than_forty_characters_is_cut_short\\out.r2c", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run.fln.set(fln_no, c.name);
    EXPECT_THROW(create(), fatal_stop);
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
  // The backslash separates directories here: the file opens as output/precip.r2c.
  run.fln.set(fln_no, "output\\precip.r2c");
  create();
  const auto lines = console();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], " filename= output\\precip.r2c");
  EXPECT_EQ(output("output/precip.r2c").back(), end_header);
}

TEST_F(r2c_writer, write_errors_are_reported_never_dropped) {
  // Every write to /dev/full fails, so errors surface when the buffer is written; hosts without it
  // skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  run.fln.set(fln_no, "/dev/full");
  create();
  // The header, still buffered, first fails to write when the file is closed, and `close_all`
  // throws `file_error` instead of dropping it.
  EXPECT_THROW(state.close_all(), file_error);
  // The closing call reports the error of its close.
  create();
  EXPECT_THROW(frame(1, 1), file_error);
}

TEST_F(r2c_writer, flush_quietly_writes_what_is_buffered_under_the_partial_name) {
  test::write_file(dir / "out.r2c", "an earlier output\n");
  create();
  frame(1);
  // The buffered frame goes to "out.r2c.partial", and the earlier "out.r2c" keeps its content.
  state.flush_quietly();
  const auto lines = split_lines(test::read_file(dir / "out.r2c.partial"));
  EXPECT_EQ(lines.back(), ":EndFrame");
  EXPECT_EQ(test::read_file(dir / "out.r2c"), "an earlier output\n");
}

// An output is under its name only once it is complete: at the next creation on its
// handle, at the closing frame call, or at the end of the run; a run that stops leaves its
// ".partial" file.
TEST_F(r2c_writer, an_output_gets_its_name_when_it_is_closed_complete) {
  test::write_file(dir / "out.r2c", "an earlier output\n");
  create();
  frame(1);
  // While the new output is open, it is written under ".partial" and the earlier file stays as it
  // was.
  EXPECT_EQ(test::read_file(dir / "out.r2c"), "an earlier output\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "out.r2c.partial"));

  run.fln.set(fln_no, "second.r2c");
  create();  // the next event's file: the first one is complete
  EXPECT_FALSE(std::filesystem::exists(dir / "out.r2c.partial"));
  EXPECT_EQ(split_lines(test::read_file(dir / "out.r2c")).back(), ":EndFrame");
  EXPECT_FALSE(std::filesystem::exists(dir / "second.r2c"));
  frame(1, 1);  // the announced last frame closes it
  EXPECT_FALSE(std::filesystem::exists(dir / "second.r2c.partial"));
  EXPECT_EQ(split_lines(test::read_file(dir / "second.r2c")).back(), ":EndFrame");

  run.fln.set(fln_no, "third.r2c");
  create();
  state.close_all();  // the end of the run
  EXPECT_FALSE(std::filesystem::exists(dir / "third.r2c.partial"));
  // An output closed with no frames ends at its header.
  EXPECT_EQ(split_lines(test::read_file(dir / "third.r2c")).back(), end_header);

  run.fln.set(fln_no, "stopped.r2c");
  create();
  frame(1);
  state.files.clear();  // the run stops: its writer is dropped
  // The stopped output stays under its ".partial" name, and the name "stopped.r2c" never appears.
  EXPECT_TRUE(std::filesystem::exists(dir / "stopped.r2c.partial"));
  EXPECT_FALSE(std::filesystem::exists(dir / "stopped.r2c"));
}

}  // namespace
}  // namespace vrenk
