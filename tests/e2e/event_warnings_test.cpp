// Runs that lose input frames or write output values no reader can read end normally,
// but say so after each event, on the console and in the debug log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "e2e/bad_input.hpp"

namespace vrenk {
namespace {

using test::FixtureFrame;
using test::FixtureProject;
using test::january_stamp;
using Lines = std::vector<std::string>;

// The stamp of model hour n (1-based) of a January 2018 event that starts on day 1 at 01:00.
std::string hour_stamp(int n) { return january_stamp(1 + n / 24, n % 24); }

// The lines of `text` from the first line that begins with "WARNING: " to the end.
Lines from_first_warning(const std::string& text) {
  const Lines lines = test::split_lines(text);
  const auto first =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("WARNING: ", 0) == 0; });
  return {first, lines.end()};
}

struct WarningCase {
  std::string name;
  std::function<void(FixtureProject&)> setup;  // changes the valid project
  Lines warnings;                              // the lines written after the event
};

// The warnings close the event: on the console they come right before the closing
// banner, in the debug log right after the event's last clock line.
void expect_warnings(const WarningCase& c) {
  SCOPED_TRACE(c.name);
  FixtureProject project;
  test::write_valid_project(project);
  c.setup(project);
  const auto result = test::run_program(project.path());
  EXPECT_EQ(result.exit_status, 0) << result.console;
  Lines console = from_first_warning(result.console);
  ASSERT_GE(console.size(), c.warnings.size()) << result.console;
  EXPECT_EQ(Lines(console.begin(), console.begin() + static_cast<std::ptrdiff_t>(c.warnings.size())), c.warnings);
  if (console.size() > c.warnings.size()) {
    EXPECT_EQ(console[c.warnings.size()], "");  // then the banner
  }
  Lines log = test::split_lines(test::read_file(project.path() / "debug/vrenk_debug.txt"));
  Lines expected_log = {test::last_hour_line()};
  expected_log.insert(expected_log.end(), c.warnings.begin(), c.warnings.end());
  ASSERT_GE(log.size(), expected_log.size());
  EXPECT_EQ(Lines(log.end() - static_cast<std::ptrdiff_t>(expected_log.size()), log.end()), expected_log);
}

std::vector<FixtureFrame> hourly_frames(int count) {
  std::vector<FixtureFrame> frames;
  for (int n = 1; n <= count; ++n) frames.push_back({hour_stamp(n), {1, 0, 2, 0}});
  return frames;
}

TEST(event_warnings, frames_that_were_never_read_are_reported) {
  const std::vector<WarningCase> cases = {
      // Daily analyses stamped at noon: the daily file, read last, makes 12:00 hour 1, so
      // every hourly frame after the first is due before the hour that reaches it.
      {"daily frames stamped at 12:00",
       [](FixtureProject& p) {
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_frames(48));
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(1, 12), {8, 2, 2, 5}}, {january_stamp(2, 12), {8, 2, 2, 5}}});
       },
       {"WARNING: 47 of 48 frames of radcl/hourly_met.r2c were not read",
        "the next, stamped 2018/01/01 02:00, is due at hour -9, which had passed when it was reached at hour 1"}},
      // Frame 3 repeats the stamp of frame 2: it is due at hour 2, found at hour 2.
      {"a repeated hourly stamp",
       [](FixtureProject& p) {
         p.write_r2c("radcl/hourly_met.r2c", 2, 2,
                     {{hour_stamp(1), {1, 0, 2, 0}},
                      {hour_stamp(2), {1, 1, 0, 0}},
                      {hour_stamp(2), {2, 3, 0, 1}},
                      {hour_stamp(3), {2, 3, 0, 1}},
                      {hour_stamp(4), {2, 3, 0, 1}}});
       },
       {"WARNING: 3 of 5 frames of radcl/hourly_met.r2c were not read",
        "the next, stamped 2018/01/01 02:00, is due at hour 2, which had passed when it was reached at hour 2"}},
      // Daily frames stamped at 00:00 of the next day: hour 24 of the daily file's day 1
      // is made hour 1, so the hourly frames (01:00, 02:00, ...) are all in the past.
      {"daily frames stamped at 00:00 of the next day",
       [](FixtureProject& p) {
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(2, 0), {8, 2, 2, 5}}, {january_stamp(3, 0), {8, 2, 2, 5}}});
       },
       {"WARNING: 2 of 3 frames of radcl/hourly_met.r2c were not read",
        "the next, stamped 2018/01/01 02:00, is due at hour -21, which had passed when it was reached at hour 1"}},
      // The event of 2018 ends at hour 8760; a frame of January 2019 is due after it.
      {"a frame beyond the event's last hour",
       [](FixtureProject& p) {
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(1, 1), {8, 2, 2, 5}}, {"2019/01/05 01:00:00.000", {1, 1, 1, 1}}});
       },
       {"WARNING: 1 of 2 frames of radcl/daily_met.r2c were not read",
        "the next, stamped 2019/01/05 01:00, is due at hour 8857, after the event's last hour 8760"}},
      // The read-ahead takes only a frame line that starts in column 1: it passes over the
      // indented last frame to the end of the file, so no frame waits.
      {"an indented frame line",
       [](FixtureProject& p) {
         p.dir().write("radcl/hourly_met.r2c", test::r2c_header(2, 2) + test::frame_line(1, hour_stamp(1)) +
                                                   "1 0\n2 0\n:EndFrame\n" + test::frame_line(2, hour_stamp(2)) +
                                                   "1 1\n0 0\n:EndFrame\n  " + test::frame_line(3, hour_stamp(3)) +
                                                   "2 3\n0 1\n:EndFrame\n");
       },
       {"WARNING: 1 of 3 frames of radcl/hourly_met.r2c were not read"}},
      // Both files lose frames: the hourly file is reported first.
      {"both files",
       [](FixtureProject& p) {
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, {{hour_stamp(1), {1, 0, 2, 0}}, {hour_stamp(1), {1, 0, 2, 0}}});
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(1, 1), {8, 2, 2, 5}}, {"2020/01/01 01:00:00.000", {1, 1, 1, 1}}});
       },
       {"WARNING: 1 of 2 frames of radcl/hourly_met.r2c were not read",
        "the next, stamped 2018/01/01 01:00, is due at hour 1, which had passed when it was reached at hour 1",
        "WARNING: 1 of 2 frames of radcl/daily_met.r2c were not read",
        "the next, stamped 2020/01/01 01:00, is due at hour 17521, after the event's last hour 8760"}},
  };
  for (const WarningCase& c : cases) expect_warnings(c);
}

// The valid project reads every frame and writes only values that fit: no warning.
TEST(event_warnings, a_run_that_loses_nothing_says_nothing) {
  FixtureProject project;
  test::write_valid_project(project);
  const auto result = test::run_program(project.path());
  EXPECT_EQ(result.exit_status, 0) << result.console;
  EXPECT_EQ(result.console.find("WARNING: "), std::string::npos) << result.console;
  EXPECT_EQ(test::read_file(project.path() / "debug/vrenk_debug.txt").find("WARNING: "), std::string::npos);
}

// A merged value of 1000 and one made from a NaN input are written as asterisks and
// reported; the debug log's fixed fields show the NaN as asterisks too.
TEST(event_warnings, output_values_that_do_not_fit_are_reported) {
  FixtureProject project;
  project.write_event(2018, 1, 1);
  project.write_pdl(2, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  project.write_r2c("radcl/hourly_met.r2c", 2, 1, {{hour_stamp(1), {nan, 1}}, {hour_stamp(2), {0, 1}}});
  project.write_r2c("radcl/daily_met.r2c", 2, 1, {{hour_stamp(1), {5, 2000}}});
  const auto result = test::run_program(project.path());
  ASSERT_EQ(result.exit_status, 0) << result.console;
  const Lines warning = {
      "WARNING: 3 values of radcl/merged_met.r2c did not fit their field and were written as asterisks; "
      "the first is in frame 1, row 1, column 1"};
  const Lines console = from_first_warning(result.console);
  ASSERT_FALSE(console.empty()) << result.console;
  EXPECT_EQ(console[0], warning[0]);

  const Lines output = test::split_lines(test::read_file(project.path() / "radcl/merged_met.r2c"));
  const auto frame = [&](int k) {
    const auto at = std::find_if(output.begin(), output.end(), [&](const std::string& l) {
      return l.rfind(":Frame         " + std::to_string(k) + " ", 0) == 0;
    });
    return at == output.end() || at + 1 == output.end() ? std::string("(none)") : *(at + 1);
  };
  // Cell 1: NaN, then 0 (its sum is NaN, so its ratio is 1); cell 2: 1 x 2000 / 2 twice.
  EXPECT_EQ(frame(1), " ****** ******");
  EXPECT_EQ(frame(2), "   0.00 ******");

  const std::string log = test::read_file(project.path() / "debug/vrenk_debug.txt");
  const Lines log_lines = test::split_lines(log);
  // The centre cell is the NaN cell: its hourly line and its merged frame line.
  EXPECT_NE(std::find(log_lines.begin(), log_lines.end(),
                      "    hourly    2018       1       1       2       1       1****************"),
            log_lines.end())
      << log;
  EXPECT_NE(std::find(log_lines.begin(), log_lines.end(), std::string(70, ' ') + "       1       1********"),
            log_lines.end())
      << log;
  EXPECT_EQ(log_lines.back(), warning[0]);
}

}  // namespace
}  // namespace vrenk
