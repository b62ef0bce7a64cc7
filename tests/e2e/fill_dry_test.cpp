// Whole runs with --fill-dry: dry cell-days filled on fixtures whose values are worked out
// by hand (outputs compared with golden files), the command line refused before anything is
// written, and a generated project whose filled output keeps every day's daily amount, as
// an independent reading of the files finds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "e2e/fixture_project.hpp"

namespace vrenk {
namespace {

using test::FixtureFrame;
using test::FixtureProject;
using test::january_stamp;

// The stamp of model hour n (1-based) of a January 2018 event that starts on day 1 at 01:00.
std::string hour_stamp(int n) { return january_stamp(1 + n / 24, n % 24); }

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
  project.write_event(2018, 1, 1);
  project.write_pdl(5, 1);
  std::vector<FixtureFrame> hourly = {{hour_stamp(1), {1, 0, 0, 0, 0}},
                                      {hour_stamp(2), {1, 0, 0, 0, 0}},
                                      {hour_stamp(3), {0, 0, 0, 2, 0}},
                                      {hour_stamp(4), {0, 0, 0, 0, 0}}};
  for (int n = 25; n <= 30; ++n) hourly.push_back({hour_stamp(n), {0, 0, 0, 0, 0}});
  project.write_r2c("radcl/hourly_met.r2c", 5, 1, hourly);
  project.write_r2c("radcl/daily_met.r2c", 5, 1,
                    {{hour_stamp(1), {4, 10, -999, 6, 0}}, {hour_stamp(25), {3, 0, 0, 1.2f, 0}}});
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
  project.write_event(2018, 1, 1, ":noeventstofollow 1\n# the event that follows\nevent/second.evt\n");
  project.write_event(2018, 1, 1, ":griddedrainfile radcl/merged_2.r2c\n:griddeddailyprecip radcl/daily_2.r2c\n",
                      "event/second.evt");
  project.write_pdl(2, 1);
  project.write_r2c("radcl/hourly_met.r2c", 2, 1, {{hour_stamp(1), {1, 0}}, {hour_stamp(2), {0, 0}}});
  project.write_r2c("radcl/daily_met.r2c", 2, 1, {{hour_stamp(1), {2, 4}}});
  project.write_r2c("radcl/daily_2.r2c", 2, 1, {{hour_stamp(1), {6, 8}}});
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

}  // namespace
}  // namespace vrenk
