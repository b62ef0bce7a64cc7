// vrenk_report on runs that stopped, on bad input and on bad usage.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "e2e/fixture_project.hpp"
#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using test::FixtureProject;

// Three days of a 2 x 2 grid, rain in every cell at hours 1 to 3 of each day: vrenk
// writes three output frames a day, frames 1 to 9.
void write_three_days(FixtureProject& project) {
  project.write_event(2018, 1, 1);
  project.write_pdl(2, 2);
  std::vector<test::FixtureFrame> hourly;
  std::vector<test::FixtureFrame> daily;
  for (int day = 1; day <= 3; ++day) {
    for (int hour = 1; hour <= 3; ++hour) hourly.push_back({test::january_stamp(day, hour), {1, 1, 1, 1}});
    daily.push_back({test::january_stamp(day, 1), {6, 6, 6, 0}});
  }
  project.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly);
  project.write_r2c("radcl/daily_met.r2c", 2, 2, daily);
}

std::filesystem::path output_of(const FixtureProject& project) { return project.path() / "radcl" / "merged_met.r2c"; }

// Keeps the output file up to `length` characters.
void cut_output(const FixtureProject& project, std::size_t length) {
  const std::string text = test::read_file(output_of(project));
  ASSERT_LT(length, text.size());
  test::write_file(output_of(project), text.substr(0, length));
}

// Where the output's text `what` starts; a number k stands for the line of frame k.
std::size_t offset_of(const FixtureProject& project, const std::string& what) {
  const std::string text = test::read_file(output_of(project));
  std::size_t at = std::string::npos;
  if (!what.empty() && std::isdigit(static_cast<unsigned char>(what[0]))) {
    at = 0;
    for (int k = std::stoi(what); k > 0 && at != std::string::npos; --k) at = text.find(":Frame", at + 1);
  } else {
    at = text.find(what);
  }
  EXPECT_NE(at, std::string::npos) << what;
  return at == std::string::npos ? 0 : at;
}

std::vector<std::string> output_column(const FixtureProject& project) {
  std::vector<std::string> states;
  for (const auto& row : test::read_csv(project.path() / "report" / "daily_balance.csv").rows) {
    states.push_back(row.at("output") + ":" + row.at("output_frames") + ":" + row.at("output_sum_mm") + ":" +
                     row.at("undistributed_sum_mm"));
    if (states.size() == 4) break;
  }
  return states;
}

const char* const kIncomplete =
    "vrenk_report: the output is incomplete: 2 days with rain to distribute have no or partial output (the run "
    "stopped?)\n";

// A run that stopped leaves an output that is missing or ends early; the report says so
// and does not count the rain that never reached the output as undistributed.
TEST(report_stopped_run, output_missing_or_cut_short) {
  struct Case {
    const char* name;
    std::string cut_at;    // the output is cut just before this text, or frame k's line ("": not cut)
    std::size_t past_cut;  // ... or that many characters into the line after it
    std::string err;
    std::vector<std::string> days;  // output, output_frames, output_sum_mm, undistributed_sum_mm
  };
  const std::vector<Case> cases = {
      {"complete", "", 0, "", {"ok:3:18", "ok:3:18", "ok:3:18", "ok:0:0"}},
      {"removed",
       "",
       0,
       "vrenk_report: event 1: the output file radcl/merged_met.r2c does not exist\n"
       "vrenk_report: the output is incomplete: 3 days with rain to distribute have no or partial output (the run "
       "stopped?)\n",
       {"missing:0:", "missing:0:", "missing:0:", "ok:0:0"}},
      {"cut_between_days", "4", 0, kIncomplete, {"ok:3:18", "missing:0:", "missing:0:", "ok:0:0"}},
      {"cut_before_the_last_day",
       "7",
       0,
       "vrenk_report: the output is incomplete: 1 day with rain to distribute has no or partial output (the run "
       "stopped?)\n",
       {"ok:3:18", "ok:3:18", "missing:0:", "ok:0:0"}},
      {"cut_inside_frame_5",
       "5",
       5,
       std::string("vrenk_report: event 1: the output file radcl/merged_met.r2c ends inside frame 5\n") + kIncomplete,
       {"ok:3:18", "truncated:1:", "missing:0:", "ok:0:0"}},
      {"cut_inside_header",
       ":xCount",
       0,
       "vrenk_report: event 1: the output file radcl/merged_met.r2c ends inside its header, at line 26\n"
       "vrenk_report: the output is incomplete: 3 days with rain to distribute have no or partial output (the run "
       "stopped?)\n",
       {"missing:0:", "missing:0:", "missing:0:", "ok:0:0"}},
      // Cut after the keyword of the line after ":yCount": the reader says where, in its own
      // words, not in vrenk's stop lines.
      {"cut_inside_a_header_line",
       ":yCount",
       7,
       "vrenk_report: event 1: the output's header cannot be read: radcl/merged_met.r2c, line 28: ':xDelta' "
       "has no value\n"
       "vrenk_report: the output is incomplete: 3 days with rain to distribute have no or partial output (the run "
       "stopped?)\n",
       {"missing:0:", "missing:0:", "missing:0:", "ok:0:0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureProject project;
    write_three_days(project);
    const auto run = test::run_program(project.path());
    ASSERT_EQ(run.exit_status, 0) << run.console;
    if (std::string(c.name) == "removed")
      std::filesystem::remove(output_of(project));
    else if (!c.cut_at.empty())
      cut_output(project,
                 c.past_cut == 0
                     ? offset_of(project, c.cut_at)
                     : test::read_file(output_of(project)).find('\n', offset_of(project, c.cut_at)) + 1 + c.past_cut);

    // Without --quiet: standard error is no terminal, so it gets no progress bar either.
    const auto report = test::run_report(project.path());
    EXPECT_EQ(report.exit_status, 0) << report.err;
    EXPECT_EQ(report.err, c.err);
    // The undistributed amount is the inputs' (cell (2,2) has no daily rain: nothing is lost).
    std::vector<std::string> expected;
    for (const std::string& d : c.days) expected.push_back(d + ":0");
    EXPECT_EQ(output_column(project), expected);
    // The checklist's first line says it (it took the place of a box saying "The output is incomplete").
    const std::string page = test::read_file(project.path() / "report" / "index.html");
    EXPECT_EQ(page.find("<li class=\"red\" id=\"check-output\">") != std::string::npos, !c.err.empty());
    EXPECT_EQ(page.find("<li class=\"green\" id=\"check-output\">") != std::string::npos, c.err.empty());
  }
}

// Replaces the first `from` in a file of the project.
void replace_text(const FixtureProject& project, const char* file, const std::string& from, const std::string& to) {
  std::string text = test::read_file(project.path() / file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  test::write_file(project.path() / file, text);
}

// Input that leaves nothing to report (the event file, the pdl file, the first event's
// input headers) stops the report with exit status 1 and no report written: one line that
// names the file, its line and what is wrong, in the words of the library that read it
// (never vrenk's stop lines, which speak of its own code).
TEST(report_bad_input, names_the_file_its_line_and_the_fault_and_exits_1) {
  struct Case {
    const char* name;
    void (*spoil)(FixtureProject&);
    std::string err;
  };
  const std::vector<Case> cases = {
      {"event_file_missing", [](FixtureProject& p) { std::filesystem::remove(p.path() / "event" / "event.evt"); },
       "vrenk_report: event/event.evt: not found\n"},
      {"hourly_input_missing",
       [](FixtureProject& p) { std::filesystem::remove(p.path() / "radcl" / "hourly_met.r2c"); },
       "vrenk_report: radcl/hourly_met.r2c: no such file (the hourly input of event 1)\n"},
      {"bad_daily_header",
       [](FixtureProject& p) { replace_text(p, "radcl/daily_met.r2c", ":xCount 2", ":xCount two"); },
       "vrenk_report: radcl/daily_met.r2c, line 8: ':xCount' has 'two', not a whole number (the daily input of "
       "event 1)\n"},
      {"daily_header_cut_short",
       [](FixtureProject& p) {
         const std::string text = test::read_file(p.path() / "radcl" / "daily_met.r2c");
         test::write_file(p.path() / "radcl" / "daily_met.r2c", text.substr(0, text.find(":endHeader")));
       },
       "vrenk_report: radcl/daily_met.r2c ends inside its header, at line 12 (the daily input of event 1)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureProject project;
    write_three_days(project);
    ASSERT_EQ(test::run_program(project.path()).exit_status, 0);
    c.spoil(project);
    const auto report = test::run_report(project.path(), "--quiet");
    EXPECT_EQ(report.exit_status, 1);
    EXPECT_EQ(report.out, "");
    EXPECT_EQ(report.err, c.err);
    EXPECT_FALSE(std::filesystem::exists(project.path() / "report"));
    // vrenk stops on the same file.
    const auto run = test::run_program(project.path());
    EXPECT_EQ(run.exit_status, 1);
  }
}

// What the reader only warns about, vrenk runs on with; the report says it on the console
// and on the page.
TEST(report_warnings, grid_mismatch_and_first_frame_off_hour_1) {
  FixtureProject project;
  write_three_days(project);
  std::string daily = test::read_file(project.path() / "radcl" / "daily_met.r2c");
  daily.replace(daily.find(":xOrigin -80.500"), 16, ":xOrigin -70.000");
  test::write_file(project.path() / "radcl" / "daily_met.r2c", daily);
  std::string hourly = test::read_file(project.path() / "radcl" / "hourly_met.r2c");
  hourly.replace(hourly.find(":Frame 1 1"), 10, ":Frame 0 0");  // no frame numbered 1
  test::write_file(project.path() / "radcl" / "hourly_met.r2c", hourly);
  ASSERT_EQ(test::run_program(project.path()).exit_status, 0);

  const auto report = test::run_report(project.path(), "--quiet");
  EXPECT_EQ(report.exit_status, 0);
  const std::string first_frame =
      "radcl/hourly_met.r2c: its first frame is not on hour 1 (vrenk warns and reads it there)";
  const std::string grid = "radcl/daily_met.r2c: its grid differs from the pdl grid (vrenk warns and reads it on)";
  EXPECT_EQ(report.err, "vrenk_report: event 1: " + first_frame + "\nvrenk_report: event 1: " + grid + "\n");
  const std::string page = test::read_file(project.path() / "report" / "index.html");
  EXPECT_NE(page.find("Event 1: " + first_frame + "<br/>Event 1: " + grid + "<br/>"), std::string::npos);
}

TEST(report_usage, help_version_and_bad_arguments) {
  struct Case {
    const char* arguments;
    int status;
    std::string out_start, err_start;
  };
  const std::vector<Case> cases = {
      {"--help", 0,
       "usage: vrenk_report [--project DIR] [--out DIR] [--cell ROW,COL] [--quiet] [PROJECT [OUT]]\n"
       "       vrenk_report --overview OUT DIR...\n",
       ""},
      {"--version", 0, std::string("vrenk_report ") + VRENK_VERSION + "\n", ""},
      {"--frobnicate", 2, "", "vrenk_report: unknown option --frobnicate\nusage: vrenk_report"},
      {"--out", 2, "", "vrenk_report: --out needs a directory\n"},
      {"a b c", 2, "", "vrenk_report: too many arguments\n"},
      {"--project a b", 2, "", "vrenk_report: the project is given twice\n"},
      {"--cell 3", 2, "", "vrenk_report: --cell needs ROW,COL: two whole numbers from 1, such as 12,30\n"},
      {"--cell 0,4", 2, "", "vrenk_report: --cell needs ROW,COL: two whole numbers from 1, such as 12,30\n"},
      {"--overview out", 2, "", "vrenk_report: --overview needs at least one project directory\n"},
      {"--overview", 2, "", "vrenk_report: --overview needs the folder to write and at least one project directory\n"},
      {"--overview out a --cell 1,1", 2, "", "vrenk_report: --overview takes no --project, --out or --cell\n"},
      {"no/such/project", 1, "", "vrenk_report: cannot enter the project directory no/such/project: No such file"},
  };
  const test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto result = test::run_report(dir.path(), c.arguments);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.out.substr(0, c.out_start.size()), c.out_start);
    EXPECT_EQ(result.err.substr(0, c.err_start.size()), c.err_start);
    if (c.out_start.empty()) {
      EXPECT_EQ(result.out, "");
    }
  }
}

// --project and --out, and the positional form: the report goes where it is asked.
TEST(report_usage, project_and_report_folders) {
  FixtureProject project;
  write_three_days(project);
  ASSERT_EQ(test::run_program(project.path()).exit_status, 0);
  const test::TempDir elsewhere;
  for (const std::string& arguments : {"--quiet --project " + test::quoted(project.path()) + " --out out1",
                                       "-q " + test::quoted(project.path()) + " out2"}) {
    SCOPED_TRACE(arguments);
    const auto report = test::run_report(elsewhere.path(), arguments);
    EXPECT_EQ(report.exit_status, 0) << report.err;
    const std::string folder = arguments.substr(arguments.size() - 4);
    for (const char* name : {"daily_balance.csv", "cells.csv", "index.html"}) {
      EXPECT_TRUE(std::filesystem::exists(elsewhere.path() / folder / name)) << name;
      EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / folder / (std::string(name) + ".partial"))) << name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(project.path() / "report"));

  // A folder that holds other files than a report's, the project directory itself, is not
  // replaced: nothing is written.
  const auto report = test::run_report(project.path(), "--quiet --out .");
  EXPECT_EQ(report.exit_status, 1);
  EXPECT_EQ(report.err, "vrenk_report: the report folder cannot be written: " + project.path().string() +
                            " holds basin, which is no file of a report: give the report a folder of its own\n");
  EXPECT_FALSE(std::filesystem::exists(project.path() / "index.html"));
  EXPECT_FALSE(std::filesystem::exists(project.path().string() + ".partial"));
}

}  // namespace
}  // namespace vrenk
