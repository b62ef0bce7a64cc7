#pragma once
// Whether hourly frames look like running totals (ERA5-Land's precipitation, accumulated
// through the day) rather than amounts per hour: from one hour to the next no cell
// decreases, except at one hour of the day where the totals start again. Amounts of real
// rain decrease somewhere as soon as a shower ends, so a few hours of them settle it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vrenk::convert {

class RunningTotalCheck {
 public:
  /// Frames of `cells` values; checks at most `limit` changes from one hour to the next.
  explicit RunningTotalCheck(std::size_t cells, std::size_t limit = 240);

  /// Takes the next frame (stamped `stamp`, seconds since 1970).
  void add(std::int64_t stamp, const float* values);
  /// Whether the check is over: the frames are amounts, or `limit` changes were seen.
  bool done() const { return amounts_ || changes_ >= limit_; }
  /// Whether the frames seen look like running totals.
  bool looks_accumulated() const { return !amounts_ && rising_changes_ >= 2; }
  /// The stamp hour (0-23) of the steps at which the totals decrease (start again), if any.
  std::optional<int> restart_stamp_hour() const { return decrease_hour_; }

 private:
  std::vector<float> previous_;
  std::optional<std::int64_t> previous_stamp_;
  std::size_t limit_;
  std::size_t changes_ = 0;         // changes from one hour to the next seen
  std::size_t rising_changes_ = 0;  // of them, those where some cell rose
  std::optional<int> decrease_hour_;
  bool amounts_ = false;  // decreases at two hours of the day: amounts
};

}  // namespace vrenk::convert
