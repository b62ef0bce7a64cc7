// Whole runs with --fill-dry: dry cell-days filled on fixtures whose values are worked out
// by hand (outputs compared with golden files), the command line refused before anything is
// written, and a generated project whose filled output keeps every day's daily amount, as
// an independent reading of the files finds and as vrenk_checkmerge finds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "e2e/fixture_project.hpp"

namespace vrenk {
namespace {

using test::FixtureProject;

using test::hour_stamp;

std::filesystem::path console_file(FixtureProject& project, const std::string& console) {
  return project.dir().write("console.txt", console);
}

// A row of 5 cells. Day 1: cell 1 wet at hours 1 and 2 (1 mm each), cell 4 wet at hour 3
// (2 mm), a frame of zeros at hour 4; cell 2 is dry with 10 mm daily, 1 cell from cell 1
// and 2 cells from cell 4, so with R = 2 it gets (0.5, 0.5, 0) x 1 + (0, 0, 1) x 1/4 of
// weight 1.25: 4, 4 and 2 mm at hours 1 to 3. Cell 3 holds a missing code (-999) in the
// daily frame: never filled, 0 in the output. Day 2: frames of zeros at hours 1 to 6
// only, daily 3 and 1.2 mm in cells 1 and 4: uniform over those six hours, 0.5 and 0.2.
// The event fills 14.2 mm (2.84 mm over the grid's 5 cells) of the 24.2 mm of daily
// values above 0: 58.68 %.
TEST(fill_dry, a_dry_cell_between_two_wet_ones_a_day_without_hourly_rain_and_a_missing_code) {
  FixtureProject project;
  test::write_dry_row(project);
  const auto result = test::run_program(
      project.path(), {}, std::string("SOURCE_DATE_EPOCH=") + test::test_source_date_epoch, "--fill-dry=neighbours:2");
  ASSERT_EQ(result.exit_status, 0) << result.console;
  test::expect_golden("fill_dry_row", "merged_met.r2c", project.path() / "radcl/merged_met.r2c");
  test::expect_golden("fill_dry_row", "vrenk_debug.txt", project.path() / "debug/vrenk_debug.txt", true);
  test::expect_golden("fill_dry_row", "vrenk_daily_vs_hrly.txt", project.path() / "debug/vrenk_daily_vs_hrly.txt");
  test::expect_golden("fill_dry_row", "console.txt", console_file(project, result.console));
}

// Two chained events with their own daily files and outputs: each output names the method,
// and each event tells what it filled. Two cells, hourly 1 mm in cell 1 at hour 1 and a
// frame of zeros at hour 2; cell 2 is dry: its 4 mm (event 1) and 8 mm (event 2) go
// uniformly to hours 1 and 2.
TEST(fill_dry, each_event_of_a_chain_names_the_method_and_counts_its_own_fill) {
  FixtureProject project;
  test::write_dry_chain(project);
  const auto result = test::run_program(
      project.path(), {}, std::string("SOURCE_DATE_EPOCH=") + test::test_source_date_epoch, "--fill-dry uniform");
  ASSERT_EQ(result.exit_status, 0) << result.console;
  test::expect_golden("fill_dry_chain", "merged_met.r2c", project.path() / "radcl/merged_met.r2c");
  test::expect_golden("fill_dry_chain", "merged_2.r2c", project.path() / "radcl/merged_2.r2c");
  test::expect_golden("fill_dry_chain", "console.txt", console_file(project, result.console));
}

// Bad usage stops before anything is written: no debug file, no output, no banner. Help
// and version answer without running.
TEST(fill_dry, the_command_line_is_settled_before_anything_is_written) {
  struct Case {
    std::string arguments;
    int status;
    std::string first_line;
  };
  const Case cases[] = {
      {"--fill-dry=neighbors", 2,
       "vrenk: unknown --fill-dry method \"neighbors\": expected none, uniform, neighbours or neighbours:R"},
      {"--fill-dry=neighbours:0.5", 2,
       "vrenk: --fill-dry=neighbours:0.5: R must be a number of cells from 1 to 50, written with digits (3, 1.5)"},
      {"--fill-dry", 2, "vrenk: --fill-dry needs a METHOD: none, uniform or neighbours[:R]"},
      {"--fill", 2, "vrenk: unknown option --fill"},
      {"event/event.evt", 2, "vrenk: unexpected argument event/event.evt"},
      {"--help", 0, "usage: vrenk [--fill-dry=METHOD]"},
      {"--version", 0, std::string("vrenk ") + VRENK_VERSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    FixtureProject project;
    project.write_event(2018, 1, 1);
    project.write_pdl(1, 1);
    project.write_r2c("radcl/hourly_met.r2c", 1, 1, {{hour_stamp(1), {1}}});
    project.write_r2c("radcl/daily_met.r2c", 1, 1, {{hour_stamp(1), {2}}});
    const auto result = test::run_program(project.path(), {}, {}, c.arguments);
    EXPECT_EQ(result.exit_status, c.status);
    EXPECT_EQ(result.console.substr(0, result.console.find('\n')), c.first_line);
    EXPECT_TRUE(std::filesystem::is_empty(project.path() / "debug"));
    EXPECT_FALSE(std::filesystem::exists(project.path() / "radcl/merged_met.r2c"));
    EXPECT_FALSE(std::filesystem::exists(project.path() / "radcl/merged_met.r2c.partial"));
  }
}

// An r2c file read on its own terms: each frame's stamp (year, month, day, hour) and its
// values, row by row.
struct TextFrame {
  std::array<int, 4> stamp{};
  std::vector<double> values;
};

std::vector<TextFrame> read_frames(const std::filesystem::path& path) {
  std::vector<TextFrame> frames;
  std::istringstream in(test::read_file(path));
  std::string line;
  bool in_frame = false;
  while (std::getline(in, line)) {
    if (line.rfind(":Frame", 0) == 0) {
      const std::size_t quote = line.find('"');
      TextFrame frame;
      EXPECT_EQ(std::sscanf(line.c_str() + quote + 1, "%d/%d/%d %d", &frame.stamp[0], &frame.stamp[1], &frame.stamp[2],
                            &frame.stamp[3]),
                4)
          << line;
      frames.push_back(frame);
      in_frame = true;
    } else if (line.rfind(":EndFrame", 0) == 0) {
      in_frame = false;
    } else if (in_frame) {
      std::istringstream row(line);
      double value = 0;
      while (row >> value) frames.back().values.push_back(value);
    }
  }
  return frames;
}

// A generated project whose hourly rain is lost in a wedge, a disc and an outage: with
// --fill-dry=neighbours:3, every cell-day with a daily value above 0 has output frames that
// add up to it (within 0.005 per frame, the two decimals of the output, and 0.1 %), the dry
// ones included; cell-days without hourly rain and without daily rain have none.
TEST(fill_dry, a_filled_output_keeps_every_days_daily_amount_cell_by_cell) {
  test::TempDir dir;
  const std::string tools = VRENK_TOOLS_DIR;
  const std::filesystem::path project = dir / "project";
  const int cols = 17, rows = 11, days = 20;
  const std::string generate = "'" + tools + "/vrenk_genproject' --out '" + project.string() + "' --nx " +
                               std::to_string(cols) + " --ny " + std::to_string(rows) + " --days " +
                               std::to_string(days) +
                               " --seed 11 --blank-wedge 90 --blank-disc 3 --blank-outage 6 > /dev/null";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  const auto result = test::run_program(project, {}, "SOURCE_DATE_EPOCH=1", "--fill-dry=neighbours:3");
  ASSERT_EQ(result.exit_status, 0) << result.console;

  const std::vector<TextFrame> hourly = read_frames(project / "radcl/hourly_met.r2c");
  const std::vector<TextFrame> daily = read_frames(project / "radcl/daily_met.r2c");
  const std::vector<TextFrame> output = read_frames(project / "radcl/merged_met.r2c");
  const auto cells = static_cast<std::size_t>(cols * rows);
  ASSERT_EQ(hourly.size(), static_cast<std::size_t>(24 * days));
  ASSERT_EQ(daily.size(), static_cast<std::size_t>(days));
  // The generator stamps hourly frame k with the start at 00:00 plus k hours: frame k is
  // hour k of the model, on day (k - 1) / 24 + 1. Each output frame carries the stamp of
  // the hourly frame it was made from.
  std::map<std::array<int, 4>, std::size_t> day_of_stamp;
  for (std::size_t k = 0; k < hourly.size(); ++k) day_of_stamp[hourly[k].stamp] = k / 24;
  std::vector<std::vector<double>> input_sum(static_cast<std::size_t>(days), std::vector<double>(cells));
  std::vector<std::vector<double>> output_sum = input_sum;
  std::vector<int> frames_of_day(static_cast<std::size_t>(days));
  for (std::size_t k = 0; k < hourly.size(); ++k)
    for (std::size_t i = 0; i < cells; ++i) input_sum[k / 24][i] += hourly[k].values[i];
  for (const TextFrame& frame : output) {
    const auto found = day_of_stamp.find(frame.stamp);
    ASSERT_NE(found, day_of_stamp.end());
    ASSERT_EQ(frame.values.size(), cells);
    ++frames_of_day[found->second];
    for (std::size_t i = 0; i < cells; ++i) output_sum[found->second][i] += frame.values[i];
  }
  int dry = 0;
  for (std::size_t d = 0; d < static_cast<std::size_t>(days); ++d)
    for (std::size_t i = 0; i < cells; ++i) {
      SCOPED_TRACE("day " + std::to_string(d + 1) + ", cell " + std::to_string(i));
      const double expected = daily[d].values[i] > 0 ? daily[d].values[i] : 0.0;
      if (input_sum[d][i] == 0 && expected > 0) ++dry;
      EXPECT_NEAR(output_sum[d][i], expected, 0.005 * frames_of_day[d] + 0.001 * expected + 1e-9);
    }
  // The losses leave dry cell-days enough to matter, and the console counts each of them.
  EXPECT_GT(dry, 100);
  EXPECT_NE(result.console.find(": " + std::to_string(dry) + " cell-days, "), std::string::npos) << result.console;
  EXPECT_NE(test::read_file(project / "radcl/merged_met.r2c").find("\n:FillDry            neighbours:3\n"),
            std::string::npos);
}

// The checker's exit status and what it printed, run on `project`.
test::ProgramResult run_checker(const std::filesystem::path& project) {
  const std::string report = (project / "check.txt").string();
  const std::string command = "'" + std::string(VRENK_TOOLS_DIR) + "/vrenk_checkmerge' --project '" + project.string() +
                              "' > '" + report + "' 2>&1";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::read_file(report)};
}

// Adds `delta` to value `index` of output frame `frame` (from 0) in the text of an r2c
// file, whose rows may be wrapped over several lines; the value is written back with two
// decimals and the line's values single-spaced.
std::string with_value_changed(const std::string& text, std::size_t frame, std::size_t index, double delta) {
  std::istringstream in(text);
  std::string out, line;
  std::size_t frames = 0, seen = 0;
  bool in_frame = false;
  while (std::getline(in, line)) {
    if (line.rfind(":Frame", 0) == 0) {
      in_frame = frames++ == frame;
      seen = 0;
    } else if (line.rfind(":EndFrame", 0) == 0) {
      in_frame = false;
    } else if (in_frame) {
      std::istringstream row(line);
      std::vector<std::string> tokens;
      for (std::string token; row >> token;) tokens.push_back(token);
      if (index >= seen && index < seen + tokens.size()) {
        char changed[32];
        std::snprintf(changed, sizeof changed, "%.2f", std::stod(tokens[index - seen]) + delta);
        tokens[index - seen] = changed;
        line.clear();
        for (const std::string& token : tokens) line += " " + token;
      }
      seen += tokens.size();
    }
    out += line + "\n";
  }
  return out;
}

// The checker holds a filled output to the daily values. On a generated project whose
// hourly rain is lost in a wedge, a disc and an outage, the output of each method passes;
// the checker counts as filled exactly the cell-days this test finds dry with a daily value
// above 0, and the output without a fill has 0 in all of them. One output value changed
// in the wettest of those cell-days fails, named by its day, row and column.
TEST(fill_dry, the_checker_holds_a_filled_output_to_the_daily_values) {
  test::TempDir dir;
  const std::filesystem::path project = dir / "project";
  const int cols = 17, rows = 11, days = 20;
  const std::string generate = "'" + std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject' --out '" + project.string() +
                               "' --nx " + std::to_string(cols) + " --ny " + std::to_string(rows) + " --days " +
                               std::to_string(days) +
                               " --seed 11 --blank-wedge 90 --blank-disc 3 --blank-outage 6 > /dev/null";
  ASSERT_EQ(std::system(generate.c_str()), 0);

  // The generator writes 24 hourly frames a day, frame k at model hour k, and one daily
  // frame a day. A cell-day is dry when each of its hourly values is 0.
  const std::vector<TextFrame> hourly = read_frames(project / "radcl/hourly_met.r2c");
  const std::vector<TextFrame> daily = read_frames(project / "radcl/daily_met.r2c");
  const auto cells = static_cast<std::size_t>(cols * rows);
  ASSERT_EQ(hourly.size(), static_cast<std::size_t>(24 * days));
  ASSERT_EQ(daily.size(), static_cast<std::size_t>(days));
  std::vector<std::vector<bool>> dry(static_cast<std::size_t>(days), std::vector<bool>(cells, true));
  for (std::size_t k = 0; k < hourly.size(); ++k)
    for (std::size_t i = 0; i < cells; ++i)
      if (hourly[k].values[i] != 0) dry[k / 24][i] = false;
  std::map<std::array<int, 4>, std::size_t> day_of_stamp;
  for (std::size_t k = 0; k < hourly.size(); ++k) day_of_stamp[hourly[k].stamp] = k / 24;
  int dry_count = 0, wet_count = 0, to_fill = 0;
  std::size_t wettest_day = 0, wettest_cell = 0;
  double wettest = 0;
  for (std::size_t d = 0; d < dry.size(); ++d)
    for (std::size_t i = 0; i < cells; ++i) {
      if (!dry[d][i]) {
        ++wet_count;  // the generator writes no value below 0
        continue;
      }
      ++dry_count;
      if (daily[d].values[i] <= 0) continue;
      ++to_fill;
      if (daily[d].values[i] > wettest) {
        wettest = daily[d].values[i];
        wettest_day = d;
        wettest_cell = i;
      }
    }
  ASSERT_GT(to_fill, 100);
  const std::string counted =
      "cell-days checked: " + std::to_string(wet_count) + " with hourly rain, " + std::to_string(dry_count) + " dry";

  for (const char* const method_name : {"none", "uniform", "neighbours:3"}) {
    const std::string method = method_name;
    SCOPED_TRACE(method);
    const auto run = test::run_program(project, {}, "SOURCE_DATE_EPOCH=1", "--fill-dry=" + method);
    ASSERT_EQ(run.exit_status, 0) << run.console;
    const test::ProgramResult check = run_checker(project);
    EXPECT_EQ(check.exit_status, 0) << check.console;
    EXPECT_NE(check.console.find("verdict: ok\n"), std::string::npos) << check.console;

    const std::filesystem::path output = project / "radcl/merged_met.r2c";
    const std::vector<TextFrame> frames = read_frames(output);
    if (method == "none") {
      EXPECT_NE(check.console.find(counted + "\n"), std::string::npos) << check.console;
      // Not a drop of a dry cell-day's daily amount in the output.
      for (const TextFrame& frame : frames) {
        const auto day = day_of_stamp.find(frame.stamp);
        ASSERT_NE(day, day_of_stamp.end());
        for (std::size_t i = 0; i < cells; ++i) {
          if (dry[day->second][i]) {
            ASSERT_EQ(frame.values[i], 0.0) << "day " << day->second + 1 << " cell " << i;
          }
        }
      }
      continue;
    }
    EXPECT_NE(check.console.find(counted + " (" + std::to_string(to_fill) + " of them checked as filled)\n"),
              std::string::npos)
        << check.console;

    // An output frame of the wettest dry cell-day gets 1 mm more.
    std::size_t frame = 0;
    while (frame < frames.size() && day_of_stamp.at(frames[frame].stamp) != wettest_day) ++frame;
    ASSERT_LT(frame, frames.size());
    test::write_file(output, with_value_changed(test::read_file(output), frame, wettest_cell, 1.0));
    const test::ProgramResult altered = run_checker(project);
    EXPECT_EQ(altered.exit_status, 1) << altered.console;
    char named[128];
    std::snprintf(named, sizeof named, "    day %zu row %zu column %zu: expected %.3f got ", wettest_day + 1,
                  wettest_cell / static_cast<std::size_t>(cols) + 1, wettest_cell % static_cast<std::size_t>(cols) + 1,
                  wettest);
    EXPECT_NE(altered.console.find(named), std::string::npos) << altered.console;
    EXPECT_NE(altered.console.find("mismatches: 1 (0 with hourly rain, 1 filled dry cell-days, 0 dry"),
              std::string::npos)
        << altered.console;
  }
}

}  // namespace
}  // namespace vrenk
