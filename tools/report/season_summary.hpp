#pragma once
// The season in a few figures, for the page's top and the console's last line.
#include <cstdint>
#include <vector>

#include "season_report.hpp"

namespace vrenk::report {

struct SeasonSummary {
  double daily_total = 0, hourly_total = 0, output_total = 0, undistributed = 0;  // sums over cells and days
  std::int64_t ratio_cell_days = 0, outside_05_15 = 0, outside_02_20 = 0;
  std::int64_t days_outside_05_15 = 0;  // days with at least one such cell
  double max_difference = 0;            // over the days whose output was read
  std::size_t max_difference_day = 0;   // index into the days
  std::size_t days_missing = 0, days_truncated = 0;
  std::int64_t unread_input_frames = 0;
  std::int64_t unplaced_output_frames = 0;      // output frames left over: not made from these inputs
  bool output_absent = false;                   // an event without output file (or header)
  std::size_t first_shown = 0, last_shown = 0;  // days with input frames, for the charts

  double share() const { return daily_total > 0 ? undistributed / daily_total : 0; }
};

SeasonSummary summarize(const SeasonReport& report);

/// Indices of up to `count` days with the largest undistributed amount (above 0).
std::vector<std::size_t> worst_days_by_loss(const SeasonReport& report, std::size_t count);
/// Indices of up to `count` days whose ratios stray most: most cells outside 0.2 to 2.0,
/// then outside 0.5 to 1.5, then the largest ratio; only days with a cell outside 0.5 to 1.5.
std::vector<std::size_t> worst_days_by_ratio(const SeasonReport& report, std::size_t count);

}  // namespace vrenk::report
