#pragma once
// One model day of the merge in figures: the grids of the day (daily frame, sum of the
// hourly frames, sum of the output frames), reduced to one row of the day table, and the
// per-cell totals of the season that the same cells feed.
#include <cstdint>
#include <vector>

namespace vrenk::report {

/// A calendar date as vrenk's model clock gives it.
struct Date {
  std::int32_t year = 0, month = 0, day = 0;
};

/// Whether the output file had the day's frames.
enum class DayOutput {
  ok,         // read, or nothing was due
  missing,    // the day has rain to distribute but the output had ended before it
  truncated,  // the output ends inside one of this day's frames
};

/// The grids of the day in hand, on the run's grid (row-major, rows x columns).
struct DayGrids {
  std::vector<float> daily;       // the last daily frame read in the day; zeros without one
  std::vector<float> hourly_sum;  // sum of the day's hourly frames
  std::vector<float> output_sum;  // sum of the output frames made from them
  std::vector<float> ratios;      // scratch: the day's ratios, one per cell at most
  std::int32_t daily_frames = 0, hourly_frames = 0, output_frames = 0;

  void resize(std::size_t cells);
  /// Clears everything for the next day.
  void clear();
};

/// One row of the day table.
struct DayRecord {
  std::int32_t event = 0;
  std::int32_t day = 0;  // model day within the event, from 1
  Date date;
  std::int32_t daily_frames = 0, hourly_frames = 0, output_frames = 0;
  DayOutput output = DayOutput::ok;
  double daily_total = 0, hourly_total = 0, output_total = 0;  // sums over the cells, mm
  double undistributed = 0;                                    // daily values of cells whose hourly sum is not above 0
  std::int32_t undistributed_cells = 0;                        // ... of those, the cells with a daily value above 0
  std::int32_t removed_cells = 0;                              // hourly sum above 0, daily value 0 or below
  std::int32_t ratio_cells = 0;                                // both above 0: the cells that have a ratio
  float ratio_median = 0, ratio_p95 = 0, ratio_max = 0;        // nearest-rank, of the ratio cells
  std::int32_t outside_05_15 = 0, outside_02_20 = 0;
  double max_difference = 0;    // largest |output day sum - daily| where the hourly sum is above 0
  bool expects_output = false;  // some cell has both an hourly sum and a daily value above 0
};

/// Season totals per cell, indexed like the grids.
struct CellTotals {
  std::vector<double> daily, hourly, output, undistributed;
  std::vector<std::int32_t> days_undistributed;  // days with a daily amount that had no hourly rain
  std::vector<std::int32_t> days_outside_05_15;  // days with a ratio outside 0.5 to 1.5
  std::vector<std::int32_t> days_outside_02_20;  // ... outside 0.2 to 2.0

  void resize(std::size_t cells);
};

/// Reduces the day's grids to its row and adds them to the season's cell totals.
/// `output_available`: the output had frames left when the day's frames were looked for;
/// `output_truncated`: it ended inside one of them.
DayRecord finish_day(DayGrids& grids, CellTotals& cells, bool output_available, bool output_truncated);

/// The nearest rank of a percentile among `count` values: ceil(percent x count / 100), at least 1.
std::size_t percentile_rank(std::size_t count, std::size_t percent);
/// The value of rank `rank` (from 1, at most `count`) among the first `count` of `values`
/// once sorted; reorders them.
float value_at_rank(std::vector<float>& values, std::size_t count, std::size_t rank);

}  // namespace vrenk::report
