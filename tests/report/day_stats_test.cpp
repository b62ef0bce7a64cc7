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

}  // namespace
}  // namespace vrenk::report
