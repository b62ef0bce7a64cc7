#pragma once
// One model day of the merge in figures: the grids of the day (daily frame, sum of the
// hourly frames, sum of the output frames), reduced to one row of the day table, and the
// per-cell totals of the season that the same cells feed.
#include <cstdint>
#include <vector>

#include "common/frame_stamp.hpp"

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
  not_read,   // the run stopped on this day or before it: an input could not be read from here on
};

/// The grids of the day in hand, on the run's grid (row-major, rows x columns).
struct DayGrids {
  std::vector<float> daily;       // the last daily frame read in the day; zeros without one
  std::vector<float> hourly_sum;  // sum of the day's hourly frames
  std::vector<float> output_sum;  // sum of the output frames made from them; asterisks count 0
  std::vector<float> ratios;      // scratch: the day's ratios, one per cell at most
  // Hourly frames of the day that have no output frame: vrenk writes a merged frame only
  // when a cell of it is above 0, so a frame of values below 0 or 0 (a missing-value code
  // over the grid, a dry hour) is not written, while its values count in the day's hourly
  // sum. Their sum, and their largest and smallest value or 0 (what is compared with 0),
  // cell by cell; only set when the day had such a frame (`kept_frames` > 0).
  std::vector<float> kept_sum, kept_max, kept_min;
  // Cells of which an output frame of the day held a field of asterisks: their day sum is
  // unknown. Only set when the day had such a field (`output_asterisks` > 0).
  std::vector<std::uint8_t> asterisk_cells;
  std::int32_t daily_frames = 0, hourly_frames = 0, output_frames = 0;
  std::int32_t kept_frames = 0;       // hourly frames without an output frame
  std::int64_t output_asterisks = 0;  // values of the day's output frames written as asterisks

  void resize(std::size_t cells);
  /// Clears everything for the next day. Only the frames counted were added into the
  /// grids: a grid whose count is 0 is taken to be all zeros.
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
  double daily_positive_total = 0;                             // daily values above 0 only
  double undistributed = 0;               // daily values above 0 of cells whose hourly sum is not above 0
  double undistributed_max = 0;           // ... the largest of them, in one cell
  std::int32_t undistributed_cells = 0;   // ... the cells of those values
  double removed = 0;                     // hourly sums of cells with hourly rain and a daily value of 0
  std::int32_t removed_cells = 0;         // ... the cells of those sums
  std::int32_t negative_daily_cells = 0;  // cells whose daily value is below 0 or not a number
  std::int32_t ratio_cells = 0;           // both above 0: the cells that have a ratio
  float ratio_median = 0, ratio_p95 = 0, ratio_max = 0;  // nearest-rank, of the ratio cells
  std::int32_t outside_05_15 = 0, outside_02_20 = 0;
  // Largest |output day sum - what vrenk makes of the day| where the hourly sum is above 0:
  // the daily value, less the share of the hourly frames vrenk did not write.
  double max_difference = 0;
  // Largest |what vrenk makes of the day - daily|: the share of hourly frames without a
  // merged value above 0 (values below 0), which count in the hourly sum but are not written.
  double unwritten_shift = 0;
  std::int64_t output_asterisks = 0;
  bool expects_output = false;  // some cell has both an hourly sum and a daily value above 0 (or is filled)
  // The day's first hourly and output frame, in file order (0: none): a file's frames of
  // one day follow each other.
  std::int64_t hourly_first_frame = 0, output_first_frame = 0;
  // The stamps of the day's frames: its daily frame (the last read in the day) and its
  // first and last hourly frames; all zero without such a frame.
  FrameStamp daily_stamp, hourly_first_stamp, hourly_last_stamp;
  // The hours of the day (1 to 24) at which its first and last hourly frames were read; 0
  // without one. With `hourly_frames`, they tell a day whose frames run without a gap.
  std::int32_t hourly_first_slot = 0, hourly_last_slot = 0;
  // Of an output filled by `vrenk --fill-dry`: the daily values of the cells whose hourly
  // sum was 0 and whose output has rain (the fill's), and those cells. They are not
  // undistributed.
  double filled = 0;
  std::int32_t filled_cells = 0;

  bool has_figures() const { return output != DayOutput::not_read; }
  bool output_known() const { return output == DayOutput::ok; }
  /// Whether the output's day sums match the daily values within the rounding of the
  /// output's two decimals: 0.005 per frame written, and the single precision of the sums.
  bool sums_match() const;
  /// Whether hourly frames that vrenk did not write move the day's sums away from the daily
  /// values by more than the output's two decimals show.
  bool shifted_by_unwritten_frames() const { return unwritten_shift > 0.01; }
};

/// The season's daily/hourly ratios by size, for their median: counts in bins of 0.001 in
/// log10 of the ratio (0.23 % wide) centred on 1e-4, ..., 1, ..., 1e4, the ratios beyond in the
/// end bins.
struct RatioBins {
  static constexpr int kPerDecade = 1000, kDecades = 8;
  std::vector<std::int64_t> counts = std::vector<std::int64_t>(kPerDecade * kDecades + 1, 0);
  std::int64_t total = 0;
  void add(float ratio);
  /// The median (nearest rank), as the centre of its bin; 0 without ratios.
  double median() const;
};

/// Season totals per cell, indexed like the grids.
struct CellTotals {
  std::vector<double> daily, hourly, output, undistributed, removed;
  std::vector<float> hourly_peak, output_peak;   // largest hourly value, input and output
  std::vector<std::int32_t> days_undistributed;  // days with a daily amount that had no hourly rain
  std::vector<std::int32_t> days_removed;        // days whose hourly rain was scaled to 0
  std::vector<std::int32_t> days_outside_05_15;  // days with a ratio outside 0.5 to 1.5
  std::vector<std::int32_t> days_outside_02_20;  // ... outside 0.2 to 2.0
  std::vector<double> filled;                    // daily amounts of the cell-days the fill spread
  RatioBins ratios;                              // of every cell-day, not per cell

  void resize(std::size_t cells);
};

/// The cell-day that stands out most by one measure, over the season: for the hyetographs.
struct WorstCellDay {
  double value = 0;      // the measure; 0: none found
  std::size_t cell = 0;  // row-major index
  std::size_t day = 0;   // index into the report's days
  double shown = 0;      // what the page names it by (the ratio itself, where `value` is its log)
  bool found() const { return value > 0; }
  void offer(double candidate, std::size_t at_cell, std::size_t at_day, double as_shown) {
    if (candidate > value) *this = WorstCellDay{candidate, at_cell, at_day, as_shown};
  }
  void offer(double candidate, std::size_t at_cell, std::size_t at_day) {
    offer(candidate, at_cell, at_day, candidate);
  }
};

/// The cell-days that the page draws hyetographs for.
struct WorstCells {
  WorstCellDay undistributed;  // largest undistributed daily amount (all of the cell's rain that day)
  WorstCellDay ratio;          // most extreme ratio, by |log(ratio)|
  WorstCellDay removed;        // largest hourly sum scaled to 0
  WorstCellDay chosen;         // the cell given on the command line: its largest hourly value
  WorstCellDay wettest;        // largest hourly sum of a day
};

/// Reduces the day's grids to its row and adds them to the season's cell totals.
/// `output_available`: the output had frames left when the day's frames were looked for;
/// `output_truncated`: it ended inside one of them. `day_index` is the row's index among
/// the report's days, for `worst`. `output_filled`: the output names a fill of dry cell-days
/// (`vrenk --fill-dry`), so that a cell whose hourly sum is 0, whose daily value is above 0
/// and whose output has rain counts as filled, its output held to the daily value.
DayRecord finish_day(DayGrids& grids, CellTotals& cells, bool output_available, bool output_truncated,
                     WorstCells* worst = nullptr, std::size_t day_index = 0, bool output_filled = false);

/// The nearest rank of a percentile among `count` values: ceil(percent x count / 100), at least 1.
std::size_t percentile_rank(std::size_t count, std::size_t percent);
/// The value of rank `rank` (from 1, at most `count`) among the first `count` of `values`
/// once sorted; reorders them.
float value_at_rank(std::vector<float>& values, std::size_t count, std::size_t rank);

}  // namespace vrenk::report
