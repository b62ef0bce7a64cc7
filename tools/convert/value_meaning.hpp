#pragma once
// What the numbers of a precipitation series are, which the values alone often cannot
// tell: amounts per hour, or running totals that start again at some hours of the day
// (ERA5-Land's from 00 UTC, ECMWF forecasts' from 06 and 18 UTC), whose amounts are the
// differences of successive hours; and how long a single step without bounds is. Decided
// from what the user says, then from what the file says, then from the values only where
// no other reading fits; otherwise the conversion is refused with what was found and the
// options that settle it. Every rule that reads more into a file than its CF attributes
// state says next to it which file would fool it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert_options.hpp"
#include "netcdf_grid.hpp"
#include "time_steps.hpp"
#include "value_conversion.hpp"

namespace vrenk::convert {

/// What the values of an hourly series are.
struct ValueMeaning {
  bool running_totals = false;
  std::vector<int> restart_hours;  // running totals: the hours (UTC) they start again at, increasing
  std::string how;                 // how it is known, for the summary; empty when the user said it
  bool from_values = false;        // told by the values, where the file did not say
};

/// Running totals as CF describes them: each step's time bounds begin where its total
/// started (the restart), so that successive steps share their lower bound until the next
/// restart, which begins where the step before ended (what CDO writes for ECMWF's
/// accumulated GRIB fields). Returns the hours of the restarts and gives each step its
/// hour, ending at its upper bound, in place of the bounds; nothing, and the steps as they
/// were, when the bounds are not of that form.
std::optional<std::vector<int>> restarts_from_bounds(std::vector<SourceStep>& steps);

/// What the attributes of the variable say about an hourly series of `steps`: amounts for
/// a rate, for time bounds of one step, for cell_methods "time: sum" or "time: mean", for
/// GRIB_stepType "avg"; nothing otherwise, with `found` saying what was looked at.
std::optional<ValueMeaning> meaning_from_file(const NetcdfGrid& grid, const ValueConversion& conversion,
                                              const std::vector<SourceStep>& steps, std::string& found);

/// The length in seconds of a single step without bounds, from --hourly or --daily, else
/// from what the variable says: units per day, an interval in its cell_methods, or
/// "time: sum" on a step at 00:00 (a day's date); else an hour for a step of amounts at
/// another hour; 0 when nothing tells it. `how` says which, for the summary.
std::int64_t single_step_seconds(const ConvertOptions& options, const NetcdfGrid& grid,
                                 const ValueConversion& conversion, const SourceStep& step, std::string& how);

/// The evidence of the values of an hourly series, frame by frame, for whether they are
/// amounts or running totals, where the file says nothing. A running total never falls
/// except where it starts again, which is at one to four hours of the day; amounts fall
/// wherever the rain lessens. Falls smaller than the rounding of the values as stored (a
/// packing step, or 1e-5 of the value for reals) are not falls.
class TotalsEvidence {
 public:
  enum class Verdict { undecided, amounts, running_totals };

  explicit TotalsEvidence(std::size_t cells);

  /// Takes the next frame (stamped `stamp`, in mm), whose values are stored in packing
  /// steps of `unit` mm (0 for reals).
  void add(std::int64_t stamp, const float* values, double unit);

  /// What the frames so far show, decided as soon as they leave no doubt:
  /// - amounts: clear falls (by more than a thousandth of the largest value of the hour
  ///   before, beyond two packing steps) at two or more hours of the day at which no
  ///   product starts its totals again (00, 06, 12 and 18 UTC, so the hours ending at 01,
  ///   07, 13 and 19), or at five hours or more. Fooled by running totals that start
  ///   again at two hours of the day other than those, such as local midnight and noon.
  /// - running totals: over 24 consecutive hours or more, every fall at one to four of the
  ///   hours ending at 01, 07, 13 and 19, each seen to fall twice or more and at every one
  ///   of its occurrences after a frame with rain. Fooled by amounts that, in every cell,
  ///   only grow from one of those hours to the next over days, then drop there (a rain
  ///   that strengthens all day in each cell and stops at the same hour every day).
  Verdict verdict() const { return verdict_; }
  /// Running totals: the hours (UTC) at which they start again.
  std::vector<int> restart_hours() const;
  /// Whether every value seen is 0, where both readings give the same frames.
  bool all_zero() const { return !any_value_; }
  /// Why the values decided, for the summary ("they fall at 9 hours of the day").
  std::string why() const;
  /// What the values show when they do not decide, for the refusal.
  std::string found() const;

 private:
  struct HourTally {
    std::size_t seen = 0;         // changes from the hour before ending at this hour
    std::size_t after_rain = 0;   // ... of them, after a frame with a value above 0
    std::size_t falls = 0;        // ... with a fall beyond the rounding
    std::size_t clear_falls = 0;  // ... with a clear fall
  };
  void decide();
  std::vector<int> fall_hours(bool clear) const;

  std::vector<float> previous_;
  std::optional<std::int64_t> previous_stamp_;
  double previous_unit_ = 0;
  float previous_largest_ = 0;
  std::size_t frames_ = 0;
  std::size_t run_ = 0, longest_run_ = 0;  // consecutive hourly changes
  std::array<HourTally, 24> hours_{};
  double largest_fall_ = 0;  // the largest fall beyond the rounding, in mm
  bool any_value_ = false;
  Verdict verdict_ = Verdict::undecided;
};

/// The refusal of a series whose values are neither said nor shown to be amounts or
/// running totals: what the file says (`file_found`) and what the values show, with both
/// options.
std::string undecided_message(const std::string& variable, const std::string& file_found,
                              const TotalsEvidence& evidence);

}  // namespace vrenk::convert
