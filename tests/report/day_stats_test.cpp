// The day's figures from its grids: ranks of the percentiles, and the cells that count
// as undistributed, removed, or with a ratio, at the edges of each rule.
#include "figures/day_stats.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vrenk::report {
namespace {

TEST(day_stats, nearest_rank_of_the_median_and_95th_percentile) {
  struct Case {
    std::size_t count, median, p95;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{2, 1, 2}, Case{3, 2, 3}, Case{19, 10, 19}, Case{20, 10, 19},
                        Case{21, 11, 20}, Case{100, 50, 95}, Case{101, 51, 96}}) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(percentile_rank(c.count, 50), c.median);
    EXPECT_EQ(percentile_rank(c.count, 95), c.p95);
  }
  std::vector<float> values = {5, 1, 4, 2, 3, 99};
  EXPECT_EQ(value_at_rank(values, 5, 3), 3.0f);  // the sixth value is not among the five
  EXPECT_EQ(value_at_rank(values, 5, 5), 5.0f);
}

TEST(day_stats, cells_by_the_rules_of_the_merge) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Cell {
    float daily, hourly_sum, output_sum;
  };
  const std::vector<Cell> cells = {
      {2, nan, 0},       // a sum that is not a number: vrenk keeps the hourly values, the daily 2 is lost
      {3, -1, -1},       // a negative sum: lost as well
      {0, 0, 0},         // dry: counts nowhere
      {-1, 2, -1},       // hourly rain, daily below 0: a negative daily value, neither removed nor a ratio
      {-999, 0, 0},      // a missing-value code in a dry cell: never undistributed rain
      {0, 3, 0},         // hourly rain, daily 0: removed
      {1, 4, 1},         // ratio 0.25: outside 0.5 to 1.5 only
      {0.2f, 1, 0.25f},  // ratio 0.2: inside 0.2 to 2.0 at its edge; output off by 0.05
  };
  DayGrids grids;
  grids.resize(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    grids.daily[i] = cells[i].daily;
    grids.hourly_sum[i] = cells[i].hourly_sum;
    grids.output_sum[i] = cells[i].output_sum;
  }
  grids.daily_frames = 1;  // the grids hold what the frames counted here brought
  grids.hourly_frames = 3;
  CellTotals totals;
  totals.resize(cells.size());
  const DayRecord day = finish_day(grids, totals, false, false);
  EXPECT_EQ(day.undistributed, 5.0);
  EXPECT_EQ(day.undistributed_max, 3.0);
  EXPECT_EQ(day.undistributed_cells, 2);
  EXPECT_EQ(day.removed_cells, 1);
  EXPECT_EQ(day.removed, 3.0);
  EXPECT_EQ(day.negative_daily_cells, 2);
  EXPECT_EQ(day.daily_positive_total, 6.0 + static_cast<double>(0.2f));  // the shares are of this
  EXPECT_EQ(day.ratio_cells, 2);
  EXPECT_EQ(day.ratio_median, 0.2f);
  EXPECT_EQ(day.ratio_p95, 0.25f);
  EXPECT_EQ(day.ratio_max, 0.25f);
  EXPECT_EQ(day.outside_05_15, 2);
  EXPECT_EQ(day.outside_02_20, 0);
  EXPECT_NEAR(day.max_difference, 0.05, 1e-7);
  EXPECT_TRUE(day.expects_output);
  EXPECT_EQ(day.output, DayOutput::missing);  // rain to distribute, and the output had ended
  EXPECT_EQ(totals.undistributed, (std::vector<double>{2, 3, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(totals.days_undistributed, (std::vector<std::int32_t>{1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(totals.removed, (std::vector<double>{0, 0, 0, 0, 0, 3, 0, 0}));
  EXPECT_EQ(totals.days_removed, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(totals.days_outside_05_15, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 1, 1}));
  EXPECT_TRUE(std::isnan(totals.hourly[0]));
}

// An output filled by vrenk --fill-dry: a cell without hourly rain whose output has rain is
// filled, its output held to its daily value; one whose output has none stays lost.
TEST(day_stats, cells_of_a_filled_output) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Cell {
    float daily, hourly_sum, output_sum;
    bool asterisks;
  };
  const std::vector<Cell> cells = {
      {10, 0, 10.04f, false},  // filled, 0.04 off
      {5, 0, 0, true},         // filled, its output in asterisks: its sum is unknown
      {0.01f, 0, 0, false},    // spread below the output's two decimals: lost
      {3, -1, 1, false},       // a negative sum is not dry: lost, whatever the output holds
      {3, nan, 1, false},      // nor a sum that is not a number
      {0, 0, 0, false},        // dry without daily rain: counts nowhere
      {4, 2, 4, false},        // a ratio
  };
  for (const bool filled : {true, false}) {
    SCOPED_TRACE(filled ? "filled" : "not filled");
    DayGrids grids;
    grids.resize(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      grids.daily[i] = cells[i].daily;
      grids.hourly_sum[i] = cells[i].hourly_sum;
      grids.output_sum[i] = cells[i].output_sum;
      grids.asterisk_cells[i] = cells[i].asterisks;
    }
    grids.daily_frames = 1;
    grids.hourly_frames = 24;
    grids.output_frames = 24;
    grids.output_asterisks = 3;
    CellTotals totals;
    totals.resize(cells.size());
    const DayRecord day = finish_day(grids, totals, true, false, nullptr, 0, filled);
    EXPECT_EQ(day.filled, filled ? 15.0 : 0.0);
    EXPECT_EQ(day.filled_cells, filled ? 2 : 0);
    EXPECT_EQ(totals.filled,
              filled ? (std::vector<double>{10, 5, 0, 0, 0, 0, 0}) : (std::vector<double>{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_NEAR(day.undistributed, (filled ? 6.0 : 21.0) + static_cast<double>(0.01f), 1e-9);
    EXPECT_EQ(day.undistributed_cells, filled ? 3 : 5);
    EXPECT_EQ(totals.days_undistributed, (std::vector<std::int32_t>{!filled, !filled, 1, 1, 1, 0, 0}));
    EXPECT_NEAR(day.max_difference, filled ? 0.04 : 0.0, 1e-6);
    EXPECT_EQ(day.ratio_cells, 1);
  }

  // The output ended before a day whose only rain is in a dry cell: with a fill, that day's
  // output is missing; without one, nothing was due.
  for (const bool filled : {true, false}) {
    DayGrids grids;
    grids.resize(1);
    grids.daily[0] = 2;
    grids.daily_frames = 1;
    grids.hourly_frames = 24;
    CellTotals totals;
    totals.resize(1);
    const DayRecord day = finish_day(grids, totals, false, false, nullptr, 0, filled);
    EXPECT_EQ(day.output, filled ? DayOutput::missing : DayOutput::ok) << filled;
    EXPECT_EQ(day.undistributed_cells, 1);
  }
}

}  // namespace
}  // namespace vrenk::report
