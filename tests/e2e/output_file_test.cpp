// The output of an event is under its name only when it is complete; a run that stops
// leaves what it wrote as NAME.partial and an earlier output under the name untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/bad_input.hpp"

namespace vrenk {
namespace {

using test::FixtureProject;
using test::january_stamp;

std::string hour_stamp(int n) { return january_stamp(1 + n / 24, n % 24); }

long count_frames(const std::string& text) {
  const auto lines = test::split_lines(text);
  return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(":Frame", 0) == 0; });
}

// Hourly frames for hours 1 to 30, the last with a row that is no number: the run stops
// at hour 30, after day 1 has written its 24 frames.
TEST(output_file, a_stopped_run_leaves_the_partial_file_and_the_earlier_output) {
  FixtureProject project;
  test::write_valid_project(project);
  std::string hourly = test::r2c_header(2, 2);
  for (int n = 1; n <= 30; ++n)
    hourly += test::frame_line(n, hour_stamp(n)) + (n == 30 ? "1 x\n0 0\n" : "1 0\n2 0\n") + ":EndFrame\n";
  project.dir().write("radcl/hourly_met.r2c", hourly);
  project.dir().write("radcl/merged_met.r2c", "an earlier output\n");

  const auto result = test::run_program(project.path());
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(test::split_lines(result.console).back(), " program aborted - read_r2c @ 364");
  EXPECT_EQ(test::read_file(project.path() / "radcl/merged_met.r2c"), "an earlier output\n");
  const std::string partial = test::read_file(project.path() / "radcl/merged_met.r2c.partial");
  EXPECT_EQ(count_frames(partial), 24);
  ASSERT_FALSE(partial.empty());
  EXPECT_EQ(test::split_lines(partial).back(), ":EndFrame");  // flushed whole
}

// A normal run, of a chain whose events write two files, leaves every output under its
// name and no .partial file; a second event that names the first one's file replaces it.
TEST(output_file, a_normal_run_leaves_no_partial_file) {
  FixtureProject project;
  project.write_event(2018, 1, 1, ":noeventstofollow 2\n# the events that follow\nevent/second.evt\nevent/third.evt\n");
  project.write_event(2018, 1, 1, ":griddedrainfile radcl/merged_2.r2c\n", "event/second.evt");
  project.write_event(2018, 1, 1, "", "event/third.evt");
  project.write_pdl(1, 1);
  project.write_r2c("radcl/hourly_met.r2c", 1, 1, {{hour_stamp(1), {1}}, {hour_stamp(2), {3}}});
  project.write_r2c("radcl/daily_met.r2c", 1, 1, {{hour_stamp(1), {2}}});
  project.dir().write("radcl/merged_met.r2c", "an earlier output\n");
  const auto result = test::run_program(project.path());
  ASSERT_EQ(result.exit_status, 0) << result.console;
  for (const char* name : {"radcl/merged_met.r2c", "radcl/merged_2.r2c"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(std::filesystem::exists(project.path() / (std::string(name) + ".partial")));
    EXPECT_EQ(count_frames(test::read_file(project.path() / name)), 2);
  }
  std::vector<std::string> partial_files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(project.path()))
    if (entry.path().extension() == ".partial") partial_files.push_back(entry.path().string());
  EXPECT_EQ(partial_files, std::vector<std::string>{});
}

// A chained event may read the output of the event before it: that output is complete under
// its name when its event ends, before the next event opens anything. An older file under
// that name (from an earlier run) is not read, and without one the run does not stop with
// "not found". Event 1 merges 19 hourly frames; the older file holds 33.
TEST(output_file, a_chained_event_reads_the_output_of_the_event_before_it) {
  std::vector<std::string> consoles;
  std::vector<std::string> second_outputs;
  for (const bool older_output : {true, false}) {
    SCOPED_TRACE(older_output ? "an older output present" : "no older output");
    FixtureProject project;
    project.write_event(2018, 1, 1, ":noeventstofollow 1\n# the event that follows\nevent/second.evt\n");
    project.write_event(2018, 1, 1,
                        ":griddedhourlyprecip radcl/merged_met.r2c\n:griddedrainfile radcl/merged_2.r2c\n",
                        "event/second.evt");
    project.write_pdl(2, 1);
    std::vector<test::FixtureFrame> hourly;
    for (int n = 1; n <= 19; ++n) hourly.push_back({hour_stamp(n), {static_cast<float>(n % 3), 1.0f}});
    project.write_r2c("radcl/hourly_met.r2c", 2, 1, hourly);
    project.write_r2c("radcl/daily_met.r2c", 2, 1, {{hour_stamp(1), {20.0f, 5.0f}}});
    if (older_output) {
      std::vector<test::FixtureFrame> older;
      for (int n = 1; n <= 33; ++n) older.push_back({hour_stamp(n), {9.0f, 9.0f}});
      project.write_r2c("radcl/merged_met.r2c", 2, 1, older);
    }

    const auto result = test::run_program(project.path());
    ASSERT_EQ(result.exit_status, 0) << result.console;
    const std::string first = test::read_file(project.path() / "radcl/merged_met.r2c");
    const std::string second = test::read_file(project.path() / "radcl/merged_2.r2c");
    EXPECT_EQ(count_frames(first), 19);
    EXPECT_EQ(count_frames(second), 19);  // merged from event 1's output, not from the older file
    EXPECT_EQ(second.find("9.000"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(project.path() / "radcl/merged_met.r2c.partial"));
    consoles.push_back(result.console);
    second_outputs.push_back(second);
  }
  EXPECT_EQ(consoles[0], consoles[1]);
  EXPECT_EQ(second_outputs[0], second_outputs[1]);
}

}  // namespace
}  // namespace vrenk
