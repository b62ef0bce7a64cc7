#pragma once
// The season in a few figures, for the page's top and the console's last line.
#include <cstdint>
#include <vector>

#include "reading/season_report.hpp"

namespace vrenk::report {

struct SeasonSummary {
  // Sums over cells and days. The output total is over the days whose output was read
  // whole (`output` ok), as in the day table.
  double daily_total = 0, hourly_total = 0, output_total = 0, undistributed = 0;
  double daily_positive_total = 0;   // daily values above 0 only: what shares are of
  double hourly_positive_total = 0;  // hourly sums of the days, where above 0
  double removed = 0;
  double removed_without_daily = 0, removed_daily_zero = 0;  // on days without a daily frame; in cells with a daily 0
  std::size_t days_removed_without_daily = 0, days_removed_daily_zero = 0;
  std::int64_t cell_days_removed_daily_zero = 0;
  std::int64_t ratio_cell_days = 0, outside_05_15 = 0, outside_02_20 = 0;
  std::int64_t days_outside_05_15 = 0;  // days with at least one such cell
  double max_difference = 0;            // over the days whose output was read
  std::size_t max_difference_day = 0;   // index into the days
  std::size_t days_sums_differ = 0;     // days whose sums differ by more than the rounding
  // Days whose output, as vrenk makes it, does not sum to the daily values: hourly frames
  // without a merged value above 0 count in the hourly sum but are not written.
  std::size_t days_unwritten_shift = 0;
  double unwritten_shift = 0;           // the largest such difference in a cell
  std::size_t unwritten_shift_day = 0;  // index into the days
  std::size_t days_missing = 0, days_truncated = 0, days_not_read = 0;
  std::size_t days_output_known = 0;
  std::size_t days_sums_checked = 0;  // of those, the days with output frames
  std::int64_t unread_input_frames = 0;
  std::int64_t unplaced_output_frames = 0;  // output frames left over: not made from these inputs
  std::int64_t output_asterisks = 0;
  bool output_absent = false;  // an event without output file (or header)
  // Days with input frames: how many, and the first and last of them (indices into the days).
  std::size_t days_with_data = 0;
  std::size_t first_data_day = 0, last_data_day = 0;
  // Dry cell-days that a filled output spread (`vrenk --fill-dry`): their daily values and
  // their count.
  double filled = 0;
  std::int64_t filled_cell_days = 0;

  double filled_share() const { return daily_positive_total > 0 ? filled / daily_positive_total : 0; }
  double share() const { return daily_positive_total > 0 ? undistributed / daily_positive_total : 0; }
  double removed_share() const { return hourly_positive_total > 0 ? removed / hourly_positive_total : 0; }
  bool output_incomplete() const { return output_absent || days_missing + days_truncated + days_not_read > 0; }
};

SeasonSummary summarize(const SeasonReport& report);

/// Indices of up to `count` days that lost daily rain, the largest loss in one cell first
/// (a day that lost all its rain in a few cells is not hidden by a small grid mean), then
/// by the amount over the grid.
std::vector<std::size_t> worst_days_by_loss(const SeasonReport& report, std::size_t count);
/// Indices of up to `count` days whose ratios stray most: most cells outside 0.2 to 2.0,
/// then outside 0.5 to 1.5, then the largest ratio; only days with a cell outside 0.5 to 1.5.
std::vector<std::size_t> worst_days_by_ratio(const SeasonReport& report, std::size_t count);

}  // namespace vrenk::report
