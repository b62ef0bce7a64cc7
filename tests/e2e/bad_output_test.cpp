// Output files that cannot be created or written, through the whole program: the debug
// files at start-up, the output r2c file, and a device that is full.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "e2e/bad_input.hpp"

namespace vrenk {
namespace {

using test::FixtureProject;
using test::RunCase;

std::vector<std::string> unable_to_open(const std::string& name, int ios) {
  return {"writing the header in " + name,
          "",
          "Unable to open file  " + name,
          "On unit  40",
          "ios =  " + std::to_string(ios),
          "Possible cause(s):",
          "file in use by another application",
          "or target directory does not exist",
          "or New event files req`d for the new",
          "wind and temp. difference files",
          "in write_r2c @ L83"};
}

std::vector<std::string> output_over(const std::string& output, const std::string& other,
                                     const std::string& written_as = {}) {
  return {
      "writing the header in " + output,
      "ERROR: the output file " + (written_as.empty() ? output : written_as) + " is the file " + other + " of this run",
      "Creating it would destroy that file", "Program aborted in vrenk: the output file names another file of the run"};
}

// The file still holds what it held, not an output header.
std::function<void(const FixtureProject&)> kept(const std::string& name) {
  return [name](const FixtureProject& p) {
    const std::string text = test::read_file(p.path() / name);
    EXPECT_FALSE(text.empty()) << name;
    EXPECT_EQ(text.find(":WrittenBy"), std::string::npos) << name;
  };
}

std::function<void(FixtureProject&)> output_named(const std::string& name) {
  return [name](FixtureProject& p) { p.write_event(2018, 1, 1, ":griddedrainfile " + name + "\n"); };
}

TEST(bad_output, every_stop_ends_with_its_message_and_a_complete_debug_log) {
  const std::vector<RunCase> cases = {
      {"no debug directory",
       [](FixtureProject& p) { std::filesystem::remove_all(p.path() / "debug"); },
       // Start-up stops right after the opening banner.
       {std::string(55, '*'), "", "Unable to create the file debug/vrenk_debug.txt - No such file or directory",
        "The directory debug must exist in the working directory",
        "Program aborted in vrenk: a debug file cannot be opened"},
       std::nullopt},
      {"daily-versus-hourly file is a directory",
       [](FixtureProject& p) { std::filesystem::create_directory(p.path() / "debug/vrenk_daily_vs_hrly.txt"); },
       {"Unable to create the file debug/vrenk_daily_vs_hrly.txt - Is a directory",
        "The directory debug must exist in the working directory",
        "Program aborted in vrenk: a debug file cannot be opened"},
       std::vector<std::string>{}},
      {"output directory missing", output_named("nodir/merged.r2c"), unable_to_open("nodir/merged.r2c", ENOENT),
       test::pdl_read_end()},
      {"output names a directory", output_named("radcl"), unable_to_open("radcl", EISDIR), test::pdl_read_end()},
      // Creating the output would destroy an input or mix with a debug file: the hourly
      // file, the pdl file, the event file, the debug log, whatever the spelling of the path.
      {"output names the hourly input", output_named("radcl/./hourly_met.r2c"),
       output_over("radcl/./hourly_met.r2c", "radcl/hourly_met.r2c"), test::pdl_read_end(), 1,
       kept("radcl/hourly_met.r2c")},
      {"output names the pdl file", output_named("basin/grid.pdl"), output_over("basin/grid.pdl", "basin/grid.pdl"),
       test::pdl_read_end(), 1, kept("basin/grid.pdl")},
      {"output names the event file", output_named("event/event.evt"),
       output_over("event/event.evt", "event/event.evt"), test::pdl_read_end(), 1, kept("event/event.evt")},
      {"output names the debug log", output_named("debug/vrenk_debug.txt"),
       output_over("debug/vrenk_debug.txt", "debug/vrenk_debug.txt"), test::pdl_read_end(), 1,
       kept("debug/vrenk_debug.txt")},
      // The output is written under its name followed by ".partial" until it is complete: an
      // input that is that file, by its name or through a link, would be destroyed while it
      // is read.
      {"an input is the output's temporary file",
       [](FixtureProject& p) {
         std::filesystem::rename(p.path() / "radcl/hourly_met.r2c", p.path() / "radcl/merged_met.r2c.partial");
         p.write_event(2018, 1, 1, ":griddedhourlyprecip radcl/merged_met.r2c.partial\n");
       },
       output_over("radcl/merged_met.r2c", "radcl/merged_met.r2c.partial", "radcl/merged_met.r2c.partial"),
       test::pdl_read_end(), 1, kept("radcl/merged_met.r2c.partial")},
      {"an input is linked to the output's temporary file",
       [](FixtureProject& p) {
         std::filesystem::create_symlink("daily_met.r2c", p.path() / "radcl/merged_met.r2c.partial");
       },
       output_over("radcl/merged_met.r2c", "radcl/daily_met.r2c", "radcl/merged_met.r2c.partial"), test::pdl_read_end(),
       1, kept("radcl/daily_met.r2c")},
  };
  for (const RunCase& run_case : cases) test::expect_run(run_case);
}

// A full disk: the files are written out before "Normal end", so a write that fails stops
// the run with a message instead of following a report of success.
TEST(bad_output, a_full_device_stops_the_run_before_normal_end) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::vector<RunCase> cases = {
      {"output file on a full device",
       output_named("/dev/full"),
       {"time=  8736.0 / 8760", "ERROR: the file /dev/full cannot be read or written: No space left on device",
        "Program aborted: file error"},
       std::vector<std::string>{test::last_hour_line()}},
      {"debug log on a full device",
       [](FixtureProject& p) { std::filesystem::create_symlink("/dev/full", p.path() / "debug/vrenk_debug.txt"); },
       {"time=  8736.0 / 8760",
        "ERROR: the file debug/vrenk_debug.txt cannot be read or written: No space left on device",
        "Program aborted: file error"},
       std::nullopt},
  };
  for (const RunCase& run_case : cases) test::expect_run(run_case);
}

}  // namespace
}  // namespace vrenk
