// vrenk_report on a small project whose every figure is known by hand: the merge is run
// by vrenk itself, then the report's tables are compared line by line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/fixture_project.hpp"
#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using test::FixtureProject;

// A 2 x 2 grid, cells (row 1: c1, c2; row 2: c1, c2), two chained events.
// Event 1 (2018), day 1: hourly 1+1+2 = 4 in cell (1,1) against a daily 8 (ratio 2);
// cell (1,2) has a daily 3 and no hourly rain (undistributed); cell (2,1) has hourly 4
// and a daily 0 (removed); cell (2,2) has hourly 1 against 1.5 (ratio 1.5). Day 2 has
// hourly rain and no daily frame. Day 3: hourly 0.25 against a daily 5 (ratio 20).
// Event 2 (2019), day 1: hourly 1 and daily 2 everywhere; one hourly frame after the
// event's last hour and one daily frame whose hour has passed are never read.
void write_two_events(FixtureProject& project) {
  project.write_event(2018, 1, 1, ":noeventstofollow 1\n# the event that follows\nevent/second.evt\n");
  project.write_event(2019, 1, 1,
                      ":griddedrainfile radcl/merged_2.r2c\n:griddedhourlyprecip radcl/hourly_2.r2c\n"
                      ":griddeddailyprecip radcl/daily_2.r2c\n",
                      "event/second.evt");
  project.write_pdl(2, 2);
  project.write_r2c("radcl/hourly_met.r2c", 2, 2,
                    {{test::january_stamp(1, 1), {1, 0, 2, 0.5}},
                     {test::january_stamp(1, 2), {1, 0, 2, 0}},
                     {test::january_stamp(1, 3), {2, 0, 0, 0.5}},
                     {test::january_stamp(2, 1), {1, 1, 1, 1}},
                     {test::january_stamp(3, 1), {0.25, 0, 0, 0}}});
  project.write_r2c("radcl/daily_met.r2c", 2, 2,
                    {{test::january_stamp(1, 1), {8, 3, 0, 1.5}}, {test::january_stamp(3, 1), {5, 0, 0, 0}}});
  project.write_r2c("radcl/hourly_2.r2c", 2, 2,
                    {{"2019/01/01 01:00:00.000", {1, 1, 1, 1}}, {"2020/01/02 01:00:00.000", {1, 1, 1, 1}}});
  project.write_r2c("radcl/daily_2.r2c", 2, 2,
                    {{"2019/01/01 01:00:00.000", {2, 2, 2, 2}}, {"2018/12/31 01:00:00.000", {9, 9, 9, 9}}});
}

const char* const kDayHeader =
    "event,day,date,daily_frames,hourly_frames,output_frames,output,daily_mean_mm,hourly_mean_mm,output_mean_mm,"
    "daily_sum_mm,hourly_sum_mm,output_sum_mm,undistributed_mean_mm,undistributed_sum_mm,undistributed_share,"
    "undistributed_cells,removed_cells,ratio_cells,ratio_median,ratio_p95,ratio_max,ratio_outside_0.5_1.5,"
    "ratio_outside_0.2_2.0,max_day_sum_difference_mm,removed_sum_mm,removed_mean_mm,negative_daily_cells,"
    "undistributed_max_mm,output_asterisks,filled_sum_mm,filled_cells";

TEST(report_fixture, two_events_every_figure_by_hand) {
  FixtureProject project;
  write_two_events(project);
  const auto run = test::run_program(project.path());
  ASSERT_EQ(run.exit_status, 0) << run.console;

  const auto report = test::run_report(project.path(), "--quiet");
  ASSERT_EQ(report.exit_status, 0) << report.err;
  EXPECT_EQ(report.err, "");
  const std::string page = (project.path() / "report" / "index.html").string();
  // Each checklist line that is not green, then the summary. The frames not read have
  // their own causes: one after the event's last hour (harmless), one whose stamp goes back.
  EXPECT_EQ(report.out,
            "vrenk_report: red: Every input frame was read: Event 2: 1 of 2 frames of radcl/hourly_2.r2c not read: "
            "the next, stamped 2020/01/02 01:00, is due at hour 8785, after the event's last hour 8760. Event 2: 1 "
            "of 2 frames of radcl/daily_2.r2c not read: the next, stamped 2018/12/31 01:00, goes back in time from "
            "the frame before it, stamped 2019/01/01 01:00 (due at hour -23, which had passed).\n"
            "vrenk_report: red: No hourly rain removed: 2.00 mm (grid mean, 46.4 % of the hourly rain) scaled to 0: "
            "1.00 mm on 1 day without a daily frame; 1.00 mm in 1 cell-day whose daily value is 0, on 1 day.\n"
            "vrenk_report: red: Little daily rain left undistributed (1 % at most): 0.75 mm (grid mean, 11.8 % of "
            "the daily rain) in 1 cell-day without hourly rain; the merge keeps the hourly 0 there.\n"
            "vrenk_report: red: Daily/hourly ratios within 0.2 to 2.0: 6 of 7 cell-days (85.7 %) outside 0.5 to "
            "1.5, 1 (14.3 %) outside 0.2 to 2.0.\n"
            "vrenk_report: 2 events, 730 days: daily 6.38 mm, output 5.62 mm, undistributed 0.75 mm (11.8 %), grid "
            "means -> " +
                page + "\n");

  const auto days = test::read_csv(project.path() / "report" / "daily_balance.csv");
  ASSERT_EQ(days.lines.size(), 730u);
  EXPECT_EQ(test::split_lines(test::read_file(project.path() / "report" / "daily_balance.csv"))[0], kDayHeader);
  const std::vector<std::pair<std::size_t, std::string>> expected = {
      // Ratios 2 and 1.5 (nearest-rank median 1.5, 95th percentile 2); 3 mm undistributed
      // in one cell; one cell's hourly rain removed by its daily 0.
      {0, "1,1,2018-01-01,1,3,3,ok,3.125,2.25,2.375,12.5,9,9.5,0.75,3,0.24,1,1,2,1.5,2,2,1,0,0,4,1,0,3,0,0,0"},
      // No daily frame: every cell with hourly rain loses it, nothing is written.
      {1, "1,2,2018-01-02,0,1,0,ok,0,1,0,0,4,0,0,0,,0,4,0,,,,0,0,0,4,1,0,0,0,0,0"},
      // One cell with a ratio of 20: outside both ranges.
      {2, "1,3,2018-01-03,1,1,1,ok,1.25,0.0625,1.25,5,0.25,5,0,0,0,0,0,1,20,20,20,1,1,0,0,0,0,0,0,0,0"},
      {3, "1,4,2018-01-04,0,0,0,ok,0,0,0,0,0,0,0,0,,0,0,0,,,,0,0,0,0,0,0,0,0,0,0"},
      {364, "1,365,2018-12-31,0,0,0,ok,0,0,0,0,0,0,0,0,,0,0,0,,,,0,0,0,0,0,0,0,0,0,0"},
      // The model clock runs on into the second event.
      {365, "2,1,2019-01-01,1,1,1,ok,2,1,2,8,4,8,0,0,0,0,0,4,2,2,2,4,0,0,0,0,0,0,0,0,0"},
      {729, "2,365,2019-12-31,0,0,0,ok,0,0,0,0,0,0,0,0,,0,0,0,,,,0,0,0,0,0,0,0,0,0,0"},
  };
  for (const auto& [index, line] : expected) EXPECT_EQ(days.lines[index], line) << "day row " << index;
  std::size_t days_with_frames = 0;
  for (const auto& row : days.rows) days_with_frames += row.at("daily_frames") != "0" || row.at("hourly_frames") != "0";
  EXPECT_EQ(days_with_frames, 4u);

  // The checklist of the chain, in summary.csv; the page has one panel of day charts per
  // event (no chart spans the gap between them) and states both periods in its headline.
  const auto summary = test::read_csv(project.path() / "report" / "summary.csv");
  ASSERT_EQ(summary.rows.size(), 1u);
  for (const auto& [column, value] : std::vector<std::pair<std::string, std::string>>{
           {"state", "red"},
           {"output", "green"},
           {"frames_read", "red"},
           {"days_line_up", "green"},
           {"negative_values", "green"},
           {"hourly_rain_removed", "red"},
           {"undistributed", "red"},
           {"filled", "green"},
           {"ratios", "red"},
           {"asterisks", "green"},
           {"day_sums", "green"},
           {"events", "2"},
           {"model_days", "730"},
           {"days_with_data", "4"},
           {"first_day", "2018-01-01"},
           {"last_day", "2019-12-31"},
           {"first_data_day", "2018-01-01"},
           {"last_data_day", "2019-01-01"},
           {"removed_mean_mm", "2"},
       })
    EXPECT_EQ(summary.rows[0].at(column), value) << column;
  const std::string html = test::read_file(page);
  test::expect_valid_page(page);
  EXPECT_NE(html.find("2 events, 2018-01-01 to 2019-12-31 (730 model days) &#183; input frames on <b>4 days</b>, "
                      "2018-01-01 to 2019-01-01"),
            std::string::npos);
  EXPECT_NE(html.find("<h3 class=\"event\">Event 1 (event/event.evt): 2018-01-01 to 2018-01-03</h3>"),
            std::string::npos);
  EXPECT_NE(html.find("<h3 class=\"event\">Event 2 (event/second.evt): 2019-01-01 to 2019-01-01</h3>"),
            std::string::npos);
  EXPECT_NE(html.find("id=\"chart-daily-totals-2\""), std::string::npos);
  // Event 1 removed rain (its day 2 has no daily frame), event 2 none.
  EXPECT_NE(html.find("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"chart-removed\""), std::string::npos);
  EXPECT_NE(html.find("<p class=\"caption\" id=\"chart-removed-2\">No hourly rain was removed"), std::string::npos);

  // Row 1 is the first data row, its centres half a cell above the origin (43.25).
  EXPECT_EQ(test::read_file(project.path() / "report" / "cells.csv"),
            "row,column,x,y,daily_total_mm,hourly_total_mm,output_total_mm,undistributed_mm,days_undistributed,"
            "days_ratio_outside_0.5_1.5,days_ratio_outside_0.2_2.0,removed_mm,days_removed,hourly_peak_mm,"
            "output_peak_mm,filled_mm\n"
            "1,1,-80.475,43.275,15,6.25,15,0,0,3,1,1,1,2,5,0\n"
            "1,2,-80.425,43.275,5,2,2,3,1,1,0,1,1,1,2,0\n"
            "2,1,-80.475,43.325,2,6,2,0,0,1,0,5,2,2,2,0\n"
            "2,2,-80.425,43.325,3.5,3,3.5,0,0,1,0,1,1,1,2,0\n");
}

}  // namespace
}  // namespace vrenk
