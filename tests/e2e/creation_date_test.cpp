// The outputs' :CreationDate: the instant of SOURCE_DATE_EPOCH in UTC when it is set, so
// that runs on the same inputs give identical files; the local time when it is not.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <regex>

#include "e2e/bad_input.hpp"

namespace vrenk {
namespace {

struct Outcome {
  test::ProgramResult result;
  std::string output;  // the merged r2c file; empty when none was written
};

Outcome run_with(const std::string& environment) {
  test::FixtureProject project;
  test::write_valid_project(project);
  Outcome run{test::run_program(project.path(), {}, environment), {}};
  const auto output = project.path() / "radcl/merged_met.r2c";
  if (std::filesystem::exists(output)) run.output = test::read_file(output);
  return run;
}

std::string creation_line(const std::string& output) {
  for (const std::string& line : test::split_lines(output))
    if (line.starts_with(":CreationDate")) return line;
  return "(no :CreationDate line)";
}

// UTC whatever the local time zone (EST5: five hours behind UTC, no tz database needed).
TEST(creation_date, is_the_utc_instant_of_source_date_epoch) {
  struct Case {
    const char* epoch;
    const char* line;
  };
  const Case cases[] = {
      {"0", ":CreationDate       1970-01-01  00:00"},
      {"1518876000", ":CreationDate       2018-02-17  14:00"},
      {"951868799", ":CreationDate       2000-02-29  23:59"},
      {"253402300799", ":CreationDate       9999-12-31  23:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epoch);
    const Outcome run = run_with(std::string("TZ=EST5 SOURCE_DATE_EPOCH=") + c.epoch);
    ASSERT_EQ(run.result.exit_status, 0) << run.result.console;
    EXPECT_EQ(creation_line(run.output), c.line);
  }
}

TEST(creation_date, two_runs_with_source_date_epoch_give_identical_files) {
  const Outcome first = run_with("TZ=EST5 SOURCE_DATE_EPOCH=1518876000");
  const Outcome second = run_with("TZ=UTC SOURCE_DATE_EPOCH=1518876000");
  ASSERT_EQ(first.result.exit_status, 0) << first.result.console;
  ASSERT_FALSE(first.output.empty());
  EXPECT_EQ(first.output, second.output);
}

// Unset or empty: the local clock at the time of writing, in the same layout.
TEST(creation_date, is_the_local_time_without_source_date_epoch) {
  for (const char* environment : {"TZ=EST5", "TZ=EST5 SOURCE_DATE_EPOCH="}) {
    SCOPED_TRACE(environment);
    const std::time_t before = std::time(nullptr);
    const Outcome run = run_with(environment);
    const std::time_t after = std::time(nullptr);
    ASSERT_EQ(run.result.exit_status, 0) << run.result.console;
    const std::string line = creation_line(run.output);
    // The local time of EST5 at either end of the run (a minute may turn during it).
    bool matches = false;
    for (std::time_t t : {before, after}) {
      const std::time_t local = t - 5 * 3600;
      std::tm tm{};
      gmtime_r(&local, &tm);
      char expected[64];
      std::strftime(expected, sizeof expected, ":CreationDate       %Y-%m-%d  %H:%M", &tm);
      matches = matches || line == expected;
    }
    EXPECT_TRUE(matches) << line;
  }
}

// A value that is not a count of seconds stops the run before anything is written.
TEST(creation_date, a_bad_source_date_epoch_stops_the_run) {
  for (const char* value : {"yesterday", "-1", "+5", "1.5", "15e8", "253402300800", "99999999999999999999"}) {
    SCOPED_TRACE(value);
    const Outcome run = run_with(std::string("SOURCE_DATE_EPOCH=") + value);
    EXPECT_EQ(run.result.exit_status, 1);
    EXPECT_TRUE(run.output.empty());
    const std::vector<std::string> lines = test::split_lines(run.result.console);
    ASSERT_GE(lines.size(), 4u);
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        std::string("ERROR: SOURCE_DATE_EPOCH is \"") + value + "\"",
                        "It must be a whole number of seconds since 1970-01-01 00:00:00 UTC (digits only, at "
                        "most 253402300799),",
                        "or empty or unset to write the local time as the outputs' :CreationDate",
                        "Program aborted in vrenk: bad SOURCE_DATE_EPOCH"}));
  }
}

}  // namespace
}  // namespace vrenk
