// Whole runs of the built program on small fixture projects; outputs are compared with
// golden files that were checked by hand.
#include <gtest/gtest.h>

#include <cstdlib>

#include "e2e/fixture_project.hpp"

namespace vrenk {
namespace {

using test::FixtureFrame;
using test::FixtureProject;
using test::january_stamp;

// The stamp of model hour n (1-based) of a January 2018 event that starts on day 1 at 01:00.
std::string hour_stamp(int n) { return january_stamp(1 + n / 24, n % 24); }

void expect_outputs(const std::string& case_name, const FixtureProject& project, bool drop_clock_lines = true) {
  test::expect_golden(case_name, "merged_met.r2c", project.path() / "radcl/merged_met.r2c");
  test::expect_golden(case_name, "vrenk_debug.txt", project.path() / "debug/vrenk_debug.txt", drop_clock_lines);
  test::expect_golden(case_name, "vrenk_daily_vs_hrly.txt", project.path() / "debug/vrenk_daily_vs_hrly.txt");
}

// One cell, hourly 1, 1, 2 at hours 1 to 3 and daily 8: merged 2, 2, 4 in three frames.
TEST(merge_run, one_cell_is_scaled_to_the_daily_value) {
  FixtureProject project;
  project.write_event(2018, 1, 1);
  project.write_pdl(1, 1);
  project.write_r2c("radcl/hourly_met.r2c", 1, 1, {{hour_stamp(1), {1}}, {hour_stamp(2), {1}}, {hour_stamp(3), {2}}});
  project.write_r2c("radcl/daily_met.r2c", 1, 1, {{hour_stamp(1), {8}}});
  const auto result = test::run_program(project.path());
  ASSERT_EQ(result.exit_status, 0) << result.console;
  expect_outputs("one_cell", project, false);
  test::expect_golden("one_cell", "console.txt", [&] {
    project.dir().write("console.txt", result.console);
    return project.path() / "console.txt";
  }());
}

// Day 1 has its daily frame; day 2 has none, so none of its hours is written.
TEST(merge_run, day_without_daily_frame_writes_nothing_for_that_day) {
  FixtureProject project;
  project.write_event(2018, 1, 1);
  project.write_pdl(2, 1);
  std::vector<FixtureFrame> hourly;
  for (int n = 1; n <= 48; ++n) hourly.push_back({hour_stamp(n), {n % 5 == 0 ? 1.5f : 0.0f, n % 7 == 0 ? 0.25f : 0.0f}});
  project.write_r2c("radcl/hourly_met.r2c", 2, 1, hourly);
  project.write_r2c("radcl/daily_met.r2c", 2, 1, {{hour_stamp(1), {6.0f, 0.9f}}});
  const auto result = test::run_program(project.path());
  ASSERT_EQ(result.exit_status, 0) << result.console;
  expect_outputs("day_without_daily", project);
}

// Hours 3, 4 and 7 to 24 have no hourly frame: the written frames skip those hours but
// are numbered without gaps.
TEST(merge_run, hours_without_hourly_frames_give_no_frames) {
  FixtureProject project;
  project.write_event(2018, 1, 1);
  project.write_pdl(2, 2);
  project.write_r2c("radcl/hourly_met.r2c", 2, 2,
                    {{hour_stamp(1), {1, 0, 2, 0}},
                     {hour_stamp(2), {1, 0, 0, 0}},
                     {hour_stamp(5), {2, 3, 0, 0}},
                     {hour_stamp(6), {0, 1, 2, 0}}});
  project.write_r2c("radcl/daily_met.r2c", 2, 2, {{hour_stamp(1), {8, 2, 2, 5}}});
  const auto result = test::run_program(project.path());
  ASSERT_EQ(result.exit_status, 0) << result.console;
  expect_outputs("hours_without_hourly", project);
}

// The hourly file starts one hour after the daily file: its first frame is still read at
// hour 1, its second at hour 3, and hour 2 finds no frame.
TEST(merge_run, hourly_file_starting_later_than_daily_file) {
  FixtureProject project;
  project.write_event(2018, 1, 1);
  project.write_pdl(1, 1);
  project.write_r2c("radcl/hourly_met.r2c", 1, 1,
                    {{hour_stamp(2), {1}}, {hour_stamp(3), {2}}, {hour_stamp(4), {3}}});
  project.write_r2c("radcl/daily_met.r2c", 1, 1, {{hour_stamp(1), {12}}});
  const auto result = test::run_program(project.path());
  ASSERT_EQ(result.exit_status, 0) << result.console;
  expect_outputs("hourly_starts_later", project);
}

// Three chained events, each with its own output file; the inputs carry over.
TEST(merge_run, chain_of_three_events) {
  FixtureProject project;
  project.write_event(2018, 1, 1, ":noeventstofollow 2\n# the events that follow\nevent/second.evt\nevent/third.evt\n");
  project.write_event(2018, 1, 1, ":griddedrainfile radcl/merged_2.r2c\n", "event/second.evt");
  project.write_event(2018, 1, 1, ":griddedrainfile radcl/merged_3.r2c\n", "event/third.evt");
  project.write_pdl(1, 1);
  project.write_r2c("radcl/hourly_met.r2c", 1, 1, {{hour_stamp(1), {1}}, {hour_stamp(2), {3}}});
  project.write_r2c("radcl/daily_met.r2c", 1, 1, {{hour_stamp(1), {2}}});
  const auto result = test::run_program(project.path());
  ASSERT_EQ(result.exit_status, 0) << result.console;
  expect_outputs("chain_of_three", project);
  test::expect_golden("chain_of_three", "merged_2.r2c", project.path() / "radcl/merged_2.r2c");
  test::expect_golden("chain_of_three", "merged_3.r2c", project.path() / "radcl/merged_3.r2c");
}

// On generated storms, every cell and day whose hourly values add up to more than 0 has
// output frames that add up to the daily value, within the rounding of the output.
TEST(merge_run, day_sums_follow_the_daily_product_on_generated_storms) {
  test::TempDir dir;
  const std::string tools = VRENK_TOOLS_DIR;
  const std::string project = (dir / "project").string();
  const std::string generate = "'" + tools + "/vrenk_genproject' --out '" + project +
                               "' --nx 13 --ny 9 --days 12 --year 2016 --month 2 --day 20 --seed 7 > /dev/null";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  const auto result = test::run_program(project);
  ASSERT_EQ(result.exit_status, 0) << result.console;
  const std::string check = "'" + tools + "/vrenk_checkmerge' --project '" + project + "' > '" + project + "/check.txt'";
  EXPECT_EQ(std::system(check.c_str()), 0) << test::read_file(project + "/check.txt");
}

// An hourly file on another grid than the run's is read into the run's grid: its first
// rows and columns, zeros beyond. The merge must give what a file cut or padded to the
// run's grid gives (whose frames it takes whole instead of copying them).
TEST(merge_run, an_hourly_file_on_another_grid_merges_as_one_cut_to_the_run_grid) {
  const auto value = [](int n, int row, int col) {
    return (n * 7 + row * 3 + col) % 5 == 0 ? 0.5f * static_cast<float>(n % 4 + 1) : 0.0f;
  };
  // The hourly frames of 48 hours on a grid of cols x rows, and as the run's 3 x 2 grid sees them.
  const auto hourly = [&](int cols, int rows, bool as_run_grid) {
    std::vector<FixtureFrame> frames;
    for (int n = 1; n <= 48; ++n) {
      FixtureFrame frame{hour_stamp(n), {}};
      const int out_cols = as_run_grid ? 3 : cols, out_rows = as_run_grid ? 2 : rows;
      for (int r = 1; r <= out_rows; ++r)
        for (int c = 1; c <= out_cols; ++c) frame.values.push_back(r <= rows && c <= cols ? value(n, r, c) : 0.0f);
      frames.push_back(frame);
    }
    return frames;
  };
  const auto merged = [&](int cols, int rows, bool as_run_grid) {
    FixtureProject project;
    project.write_event(2018, 1, 1);
    project.write_pdl(3, 2);
    project.write_r2c("radcl/hourly_met.r2c", as_run_grid ? 3 : cols, as_run_grid ? 2 : rows,
                      hourly(cols, rows, as_run_grid));
    project.write_r2c("radcl/daily_met.r2c", 3, 2,
                      {{hour_stamp(1), {6, 5, 4, 3, 2, 1}}, {hour_stamp(25), {1, 2, 3, 4, 5, 6}}});
    const auto result = test::run_program(project.path());
    EXPECT_EQ(result.exit_status, 0) << result.console;
    return test::read_file(project.path() / "radcl/merged_met.r2c");
  };
  for (const auto& [cols, rows] : {std::pair{4, 3}, std::pair{2, 1}, std::pair{3, 1}}) {
    SCOPED_TRACE(testing::Message() << cols << " x " << rows);
    const std::string cut = merged(cols, rows, true);
    EXPECT_NE(cut.find(":Frame"), std::string::npos);
    EXPECT_EQ(merged(cols, rows, false), cut);
  }
}

}  // namespace
}  // namespace vrenk
