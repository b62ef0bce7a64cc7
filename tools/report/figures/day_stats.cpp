#include "figures/day_stats.hpp"

#include <algorithm>
#include <cmath>

namespace vrenk::report {

void DayGrids::resize(std::size_t cells) {
  daily.assign(cells, 0.0f);
  hourly_sum.assign(cells, 0.0f);
  output_sum.assign(cells, 0.0f);
  ratios.assign(cells, 0.0f);
  kept_sum.assign(cells, 0.0f);
  kept_max.assign(cells, 0.0f);
  kept_min.assign(cells, 0.0f);
  asterisk_cells.assign(cells, 0);
}

void DayGrids::clear() {
  // A grid that took no frame is still all zeros: a long event over a short series is
  // mostly such days.
  if (daily_frames > 0) std::fill(daily.begin(), daily.end(), 0.0f);
  if (hourly_frames > 0) std::fill(hourly_sum.begin(), hourly_sum.end(), 0.0f);
  if (output_frames > 0) std::fill(output_sum.begin(), output_sum.end(), 0.0f);
  if (output_asterisks > 0) std::fill(asterisk_cells.begin(), asterisk_cells.end(), std::uint8_t{0});
  if (kept_frames > 0)
    for (std::vector<float>* grid : {&kept_sum, &kept_max, &kept_min}) std::fill(grid->begin(), grid->end(), 0.0f);
  daily_frames = hourly_frames = output_frames = kept_frames = 0;
  output_asterisks = 0;
}

void CellTotals::resize(std::size_t cells) {
  daily.assign(cells, 0.0);
  hourly.assign(cells, 0.0);
  output.assign(cells, 0.0);
  undistributed.assign(cells, 0.0);
  removed.assign(cells, 0.0);
  hourly_peak.assign(cells, 0.0f);
  output_peak.assign(cells, 0.0f);
  days_undistributed.assign(cells, 0);
  days_removed.assign(cells, 0);
  days_outside_05_15.assign(cells, 0);
  days_outside_02_20.assign(cells, 0);
  filled.assign(cells, 0.0);
}

void RatioBins::add(float ratio) {
  const double at = (std::log10(static_cast<double>(ratio)) + kDecades / 2) * kPerDecade;
  const auto last = static_cast<double>(counts.size() - 1);
  ++counts[static_cast<std::size_t>(std::clamp(std::round(at), 0.0, last))];
  ++total;
}

double RatioBins::median() const {
  if (total == 0) return 0;
  const std::int64_t rank = (total + 1) / 2;
  std::int64_t seen = 0;
  std::size_t bin = 0;
  for (; bin + 1 < counts.size(); ++bin) {
    seen += counts[bin];
    if (seen >= rank) break;
  }
  return std::pow(10.0, static_cast<double>(bin) / kPerDecade - kDecades / 2);
}

bool DayRecord::sums_match() const {
  // Each output value is rounded to 0.01; the sums are of single-precision values.
  return max_difference <= 0.005 * output_frames + 1e-3;
}

std::size_t percentile_rank(std::size_t count, std::size_t percent) {
  return std::max<std::size_t>(1, (percent * count + 99) / 100);
}

float value_at_rank(std::vector<float>& values, std::size_t count, std::size_t rank) {
  const auto nth = values.begin() + static_cast<std::ptrdiff_t>(rank - 1);
  std::nth_element(values.begin(), nth, values.begin() + static_cast<std::ptrdiff_t>(count));
  return *nth;
}

namespace {

// What vrenk's output of the day adds up to in cell `i`, whose hourly sum is above 0: the
// daily value, less the merged values of the hourly frames it did not write. A frame is
// not written when none of its merged values is above 0; so where a frame without an
// output frame has a merged value above 0 in this cell, the output lacks a frame that vrenk
// wrote, and the day should have summed to the daily value.
double made_of_day(const DayGrids& grids, std::size_t i) {
  const float daily = grids.daily[i];
  if (grids.kept_frames == 0) return daily;
  const float ratio = daily / grids.hourly_sum[i];  // as the merge computes it
  const bool none_above_0 = ratio > 0.0f   ? grids.kept_max[i] <= 0.0f
                            : ratio < 0.0f ? grids.kept_min[i] >= 0.0f
                                           : ratio == 0.0f;
  if (!none_above_0) return daily;
  // The daily value is the merge's ratio times the hourly sum; the frames not written take
  // the ratio times their own sum away (nothing where they were all 0, the usual dry hour).
  return static_cast<double>(daily) - static_cast<double>(ratio) * grids.kept_sum[i];
}

}  // namespace

DayRecord finish_day(DayGrids& grids, CellTotals& cells, bool output_available, bool output_truncated,
                     WorstCells* worst, std::size_t day_index, bool output_filled) {
  DayRecord day;
  day.daily_frames = grids.daily_frames;
  day.hourly_frames = grids.hourly_frames;
  day.output_frames = grids.output_frames;
  day.output_asterisks = grids.output_asterisks;
  // A day without any frame has nothing to add to the season: every figure is 0.
  if (grids.daily_frames + grids.hourly_frames + grids.output_frames == 0) return day;
  const bool asterisks = grids.output_asterisks > 0;
  std::size_t ratio_count = 0;
  float ratio_max = 0.0f;
  bool fillable = false;  // a dry cell-day with a daily value that a filled output spreads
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
    // The output of a day cut off inside a frame is not known: it counts nowhere.
    if (!output_truncated) cells.output[i] += out;
    const bool daily_positive = daily > 0.0f;
    if (daily_positive) day.daily_positive_total += daily;
    // A daily value below 0 (a missing-value code such as -999) or not a number is no
    // gauge amount: it is neither lost nor a ratio, and the checklist names it.
    const bool daily_bad = daily < 0.0f || std::isnan(daily);
    day.negative_daily_cells += daily_bad;
    if (worst != nullptr && sum > worst->wettest.value) worst->wettest.offer(sum, i, day_index);
    if (!(sum > 0.0f)) {  // also a sum that is not a number: vrenk keeps the hourly values
      // The fill spreads the daily amount of a dry cell over the day's hours; the output's
      // rain there is the fill's, to add up to the daily value like any other cell's.
      const bool asterisk = asterisks && grids.asterisk_cells[i] != 0;
      const bool dry = output_filled && daily_positive && sum == 0.0f;
      // The fill writes output only into the hours that have an hourly frame.
      fillable = fillable || (dry && grids.hourly_frames > 0);
      if (dry && (out > 0.0f || asterisk)) {
        day.filled += daily;
        ++day.filled_cells;
        cells.filled[i] += daily;
        if (!asterisk) day.max_difference = std::max(day.max_difference, std::fabs(static_cast<double>(out) - daily));
        continue;
      }
      if (daily_positive) {
        day.undistributed += daily;
        day.undistributed_max = std::max(day.undistributed_max, static_cast<double>(daily));
        cells.undistributed[i] += daily;
        ++day.undistributed_cells;
        ++cells.days_undistributed[i];
        if (worst != nullptr) worst->undistributed.offer(daily, i, day_index);
      }
      continue;
    }
    if (!(asterisks && grids.asterisk_cells[i] != 0)) {
      const double made = made_of_day(grids, i);
      day.max_difference = std::max(day.max_difference, std::fabs(static_cast<double>(out) - made));
      day.unwritten_shift = std::max(day.unwritten_shift, std::fabs(made - daily));
    }
    if (daily_bad) continue;
    if (!daily_positive) {  // a daily value of 0: the merge scales the hourly rain to 0
      day.removed += sum;
      cells.removed[i] += sum;
      ++day.removed_cells;
      ++cells.days_removed[i];
      if (worst != nullptr) worst->removed.offer(sum, i, day_index);
      continue;
    }
    const float ratio = daily / sum;  // as the merge computes it, in single precision
    grids.ratios[ratio_count++] = ratio;
    cells.ratios.add(ratio);
    ratio_max = std::max(ratio_max, ratio);
    const bool outside_wide = ratio < 0.2f || ratio > 2.0f;
    const bool outside_narrow = ratio < 0.5f || ratio > 1.5f;
    day.outside_02_20 += outside_wide;
    day.outside_05_15 += outside_narrow;
    cells.days_outside_02_20[i] += outside_wide;
    cells.days_outside_05_15[i] += outside_narrow;
    if (worst != nullptr && outside_narrow)
      worst->ratio.offer(std::fabs(std::log(static_cast<double>(ratio))), i, day_index, ratio);
  }
  day.ratio_cells = static_cast<std::int32_t>(ratio_count);
  day.expects_output = ratio_count > 0 || fillable;
  if (ratio_count > 0) {
    day.ratio_max = ratio_max;
    day.ratio_p95 = value_at_rank(grids.ratios, ratio_count, percentile_rank(ratio_count, 95));
    day.ratio_median = value_at_rank(grids.ratios, ratio_count, percentile_rank(ratio_count, 50));
  }
  if (output_truncated)
    day.output = DayOutput::truncated;
  else if (!output_available && day.output_frames == 0 && day.expects_output)
    day.output = DayOutput::missing;
  return day;
}

}  // namespace vrenk::report
