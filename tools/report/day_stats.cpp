/*
 * Turns one model day's grids into a DayRecord and adds the same cells into the season's
 * CellTotals. Per cell, the day's value falls into one of three cases: undistributed when the
 * hourly sum is not above 0, removed when the daily value is not above 0, and otherwise a ratio.
 * Nearest-rank percentiles of the ratios come from a partial sort of the scratch buffer.
 */
#include "day_stats.hpp"

#include <algorithm>
#include <cmath>

namespace vrenk::report {

void DayGrids::resize(std::size_t cells) {
  daily.assign(cells, 0.0f);
  hourly_sum.assign(cells, 0.0f);
  output_sum.assign(cells, 0.0f);
  ratios.assign(cells, 0.0f);
}

// The ratios buffer is left as it is: finish_day writes it from index 0 and reads only the entries
// it wrote that day.
void DayGrids::clear() {
  std::fill(daily.begin(), daily.end(), 0.0f);
  std::fill(hourly_sum.begin(), hourly_sum.end(), 0.0f);
  std::fill(output_sum.begin(), output_sum.end(), 0.0f);
  daily_frames = hourly_frames = output_frames = 0;
}

void CellTotals::resize(std::size_t cells) {
  daily.assign(cells, 0.0);
  hourly.assign(cells, 0.0);
  output.assign(cells, 0.0);
  undistributed.assign(cells, 0.0);
  days_undistributed.assign(cells, 0);
  days_outside_05_15.assign(cells, 0);
  days_outside_02_20.assign(cells, 0);
}

// For example, 20 values at 95 percent give (1900 + 99) / 100 = 19, and 1 value at 50 percent
// gives 1. A count of 0 still gives 1.
std::size_t percentile_rank(std::size_t count, std::size_t percent) {
  return std::max<std::size_t>(1, (percent * count + 99) / 100);
}

float value_at_rank(std::vector<float>& values, std::size_t count, std::size_t rank) {
  const auto nth = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
  // Only the first count entries take part; entries past them are ignored and left in place.
  std::nth_element(values.begin(), nth, values.begin() + static_cast<std::ptrdiff_t>(count));
  return *nth;
}

DayRecord finish_day(DayGrids& grids, CellTotals& cells, bool output_available, bool output_truncated) {
  DayRecord day;
  day.daily_frames = grids.daily_frames;
  day.hourly_frames = grids.hourly_frames;
  day.output_frames = grids.output_frames;
  std::size_t ratio_count = 0;
  float ratio_max = 0.0f;
  const std::size_t n = grids.daily.size();
  for (std::size_t i = 0; i < n; ++i) {
    const float daily = grids.daily[i];
    const float sum = grids.hourly_sum[i];
    const float out = grids.output_sum[i];
    day.daily_total += daily;
    day.hourly_total += sum;
    day.output_total += out;
    cells.daily[i] += daily;
    cells.hourly[i] += sum;
    cells.output[i] += out;
    // A NaN sum fails the comparison, so it too counts as undistributed.
    if (!(sum > 0.0f)) {  // also a sum that is not a number: vrenk keeps the hourly values
      day.undistributed += daily;
      cells.undistributed[i] += daily;
      if (daily > 0.0f) {
        ++day.undistributed_cells;
        ++cells.days_undistributed[i];
      }
      continue;
    }
    // The difference is taken only where the hourly sum is above 0, and that includes cells whose
    // daily value is 0.
    day.max_difference = std::max(day.max_difference, std::fabs(static_cast<double>(out) - daily));
    // A daily value of 0, below 0 or NaN, under hourly rain, counts as removed and gives no ratio.
    if (!(daily > 0.0f)) {
      ++day.removed_cells;
      continue;
    }
    const float ratio = daily / sum;  // as the merge computes it, in single precision
    grids.ratios[ratio_count++] = ratio;
    ratio_max = std::max(ratio_max, ratio);
    const bool outside_wide = ratio < 0.2f || ratio > 2.0f;
    const bool outside_narrow = ratio < 0.5f || ratio > 1.5f;
    day.outside_02_20 += outside_wide;
    day.outside_05_15 += outside_narrow;
    cells.days_outside_02_20[i] += outside_wide;
    cells.days_outside_05_15[i] += outside_narrow;
  }
  day.ratio_cells = static_cast<std::int32_t>(ratio_count);
  day.expects_output = ratio_count > 0;
  if (ratio_count > 0) {
    day.ratio_max = ratio_max;
    day.ratio_p95 = value_at_rank(grids.ratios, ratio_count, percentile_rank(ratio_count, 95));
    day.ratio_median = value_at_rank(grids.ratios, ratio_count, percentile_rank(ratio_count, 50));
  }
  // A truncated output wins. A day is only missing when no output was left, it got no output
  // frames and some cell had a ratio.
  if (output_truncated)
    day.output = DayOutput::truncated;
  else if (!output_available && day.output_frames == 0 && day.expects_output)
    day.output = DayOutput::missing;
  return day;
}

}  // namespace vrenk::report
