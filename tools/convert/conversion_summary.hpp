#pragma once
// The one-line summary of a NetCDF to r2c conversion: what was converted, how its numbers
// were read, and what a hydrologist should know before giving the file to vrenk (gaps,
// days that are not whole, missing values, values below 0).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "frame_plan.hpp"
#include "value_meaning.hpp"

namespace vrenk::convert {

/// The vrenk days of an hourly series that do not have 24 hourly frames: a day's hourly
/// frames are stamped DATE 01:00 to DATE+1 00:00. A month as the CDS delivers ERA5 ends at
/// 23 UTC, so its last day lacks the hour that ends at 00 UTC of the next month.
class DayCoverage {
 public:
  /// Takes the stamp of the next hourly frame written (increasing).
  void add(std::int64_t stamp);
  /// ", N days with fewer than 24 hourly frames: ..." naming the first and the last of
  /// them and which of their hours are missing; empty when every day is whole.
  std::string describe() const;

 private:
  struct Day {
    std::int64_t start = 0;   // 00:00 of the date; its hours end at 01:00 to 24:00
    std::uint32_t hours = 0;  // bit h: the hour ending at h + 1 o'clock is there
  };
  void close(const Day& day);

  std::optional<Day> current_;
  std::optional<Day> first_incomplete_, last_incomplete_;
  std::size_t incomplete_ = 0;
};

/// What the summary tells besides the plan.
struct ConversionFacts {
  std::string variable;
  std::size_t cols = 0, rows = 0;
  ValueMeaning meaning;  // of an hourly series
  std::string layout;    // the values' layout, described
  std::size_t missing = 0, outside_valid = 0, negative = 0, rounded_falls = 0;
  std::string single_step_how;  // how the length of a single step without bounds was told
  std::string incomplete_days;  // DayCoverage::describe()
};

/// The summary, without the "IN -> OUT: " before it.
std::string conversion_summary(const FramePlan& plan, const ConversionFacts& facts);

}  // namespace vrenk::convert
