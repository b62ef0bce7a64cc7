#pragma once
// Filling dry cell-days, on request (`vrenk --fill-dry=METHOD`): a cell whose hourly values
// are all 0 on a day whose daily value is above 0 gets a timing taken elsewhere, so that
// the day's amount appears in the output instead of being lost. The timing is written
// into the cell's values of the day's hourly slots and its hourly sum before the day's
// ratios are taken; the merge then scales it to the daily value as any other cell's.
//
// Which cell-days are filled, and from what:
// - a dry cell-day: daily value above 0, and every hourly value of the day 0 (hours
//   without an hourly frame count as 0; a cell-day holding a negative hourly value is
//   not dry, nor one whose hourly sum is not a number: neither is filled, both are
//   counted as not filled);
// - a wet cell of the day: hourly sum above 0 (and finite), no hourly value below 0;
// - the day's hours: the hours of the day that have an hourly frame. Only they can carry
//   an output frame, as an output frame takes its stamp from the hourly frame of its hour.
//   On a day without any, nothing can be filled (counted as not filled).
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vrenk {

/// How dry cell-days are filled.
struct FillMethod {
  enum class Kind {
    none,        // not at all: the daily amount of a dry cell-day is not in the output
    uniform,     // the daily amount in equal parts over the day's hours
    neighbours,  // the timing of the wet cells within `radius`, then the grid's, then uniform
  };
  static constexpr double default_radius = 3.0;  // the best of bench/fill.sh
  static constexpr double min_radius = 1.0;      // below 1 cell no other centre is within reach
  // The work grows with the square of the radius (on the benchmark's year of 100 x 100
  // cells, R = 50 takes twenty times the run without a fill), and already from R = 5 on,
  // farther storms make the timing worse, not better.
  static constexpr double max_radius = 50.0;

  Kind kind = Kind::none;
  /// Neighbours: cells whose centres lie within this distance, in cells, lend their timing.
  double radius = default_radius;

  bool enabled() const { return kind != Kind::none; }
  /// The method as the option writes it and the output header names it: "none",
  /// "uniform", "neighbours:3", "neighbours:1.5" (the radius always given).
  std::string text() const;
};

/// An option value that names no method, or a bad radius; what() says which.
struct FillMethodError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

/// Parses METHOD of `--fill-dry=METHOD`: "none", "uniform", "neighbours" or
/// "neighbours:R", R a number of cells written as digits with at most one decimal point
/// ("3", "1.5"), from 1 to 50. Throws FillMethodError otherwise.
FillMethod parse_fill_method(std::string_view text);

/// What the fill did, for a day or summed over an event.
struct FillCounts {
  std::int64_t by_neighbours = 0;  // filled with the timing of wet cells within the radius
  std::int64_t by_grid_mean = 0;   // filled with the grid's mean timing of the day
  std::int64_t by_uniform = 0;     // filled in equal parts
  std::int64_t invalid = 0;        // not filled: negative or invalid hourly values
  std::int64_t no_frame = 0;       // not filled: no hourly frame on the day
  double filled_mm = 0;            // the daily values of the filled cell-days, added up
  double daily_mm = 0;             // the daily values above 0, added up (cells and days)

  std::int64_t filled() const { return by_neighbours + by_grid_mean + by_uniform; }
  std::int64_t unfilled() const { return invalid + no_frame; }
  FillCounts& operator+=(const FillCounts& other);
};

/// The day's grids at its end, as the fill reads and writes them (rows x columns each,
/// row by row).
struct FillDay {
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  /// Entries 1 to 24: the hourly frame of that hour of the day, or nullptr when the hour
  /// had none. The fill writes the timing of dry cells into them.
  std::array<float*, 25> slots{};
  /// The day's hourly sums; the fill sets those of the dry cells it fills.
  float* hourly_sum = nullptr;
  const float* daily = nullptr;
};

/// The fill's work arrays and its counts for the current event. Allocated once for the
/// run; the fill of a day allocates nothing.
class DryFill {
 public:
  /// Sets the method; then `allocate` before the first day.
  void set_method(const FillMethod& method) { method_ = method; }
  const FillMethod& method() const { return method_; }
  bool enabled() const { return method_.enabled(); }

  /// Seven grids of four bytes per cell, when the method is not none; throws std::bad_alloc.
  void allocate(std::int32_t rows, std::int32_t cols);
  /// Bytes per cell that `allocate` takes for `method`.
  static std::size_t bytes_per_cell(const FillMethod& method) { return method.enabled() ? 28 : 0; }

  /// At the first hour of a day: no hourly value seen yet.
  void start_day();
  /// Adds an hourly frame of the day (the run's grid, row by row) to the day's hourly sums,
  /// cell by cell, as the merge does without a fill; with a method, also notes the frame's
  /// total and its cells below 0, in the same pass. `hour`: its hour of the day, 1 to 24.
  void add_frame(std::int32_t hour, const float* frame, float* hourly_sum);
  /// At the day's end, before its ratios: fills the day's dry cells. Returns the day's counts
  /// and adds them to the event's.
  FillCounts fill_day(const FillDay& day);

  /// The counts of the event so far; `start_event` clears them.
  const FillCounts& event_counts() const { return event_; }
  void start_event() { event_ = FillCounts{}; }

 private:
  struct Neighbour {
    std::int32_t drow = 0;
    std::int32_t dcol = 0;
    std::ptrdiff_t step = 0;  // drow x columns + dcol
    float weight = 0;         // 1 / d^2
  };
  // A timing: one value per hour of hours_, and their sum.
  struct Timing {
    std::array<float, 24> hours{};
    float sum = 0;
  };

  // Sorts the day's cells: the wet ones (wet_), the dry ones to fill (dry_); counts those
  // that cannot be filled and the daily values above 0. Returns the number of cells that are
  // neither wet nor all 0 (negative values, sums that are not finite).
  std::size_t sort_cells(const FillDay& day, FillCounts& counts);
  // Writes `timing` into the slots at each of `cells`, and its sum as their hourly sums.
  void write_timing(const FillDay& day, const std::vector<std::uint32_t>& cells, const Timing& timing);
  // The timing of the wet cells within the radius of `cell`, in `timing`; false when none.
  bool neighbour_timing(const FillDay& day, std::size_t cell, Timing& timing) const;
  // Whether a wet cell lies within `reach` rows and columns of `cell`.
  bool wet_cell_near(std::size_t cell) const;
  // The grid's mean timing of the day (its wet cells' hourly values added up per hour, as
  // shares of their total), in grid_timing_; false when no cell of the grid is wet.
  // `all_wet_or_zero`: every cell is wet or all 0, so that the frames' totals are the wet
  // cells' totals.
  bool compute_grid_timing(bool all_wet_or_zero);

  FillMethod method_;
  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  std::int32_t reach_ = 0;                    // rows and columns of the window on either side
  std::vector<Neighbour> window_;             // the offsets within the radius, row by row
  std::vector<std::uint32_t> negative_;       // per cell: all bits set after an hourly value below 0 today
  bool negative_today_ = false;               // whether a cell of negative_ is set
  std::array<double, 25> frame_total_{};      // hours 1 to 24: the total of the hour's frame
  std::vector<std::uint32_t> wet_;            // per cell: all bits set when wet today (day end)
  std::vector<std::int32_t> wet_counts_;      // wet cells above and left of each corner: (rows+1) x (cols+1)
  std::vector<std::uint32_t> dry_;            // the day's dry cells to fill
  std::vector<std::uint32_t> by_neighbours_;  // those filled with their neighbours' timing
  std::vector<float> neighbour_sums_;         // and the sums of their timings
  std::vector<std::uint32_t> by_grid_;        // those that take the grid's timing
  std::array<float*, 24> hours_{};            // the frames of the day's hours that have one
  std::array<std::int32_t, 24> hour_of_{};    // and the hours of the day they are
  std::int32_t hour_count_ = 0;
  Timing grid_timing_;
  FillCounts event_;
};

}  // namespace vrenk
