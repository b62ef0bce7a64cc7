/*
 * Compares each frame with the one before it, cell by cell, only when their stamps are exactly
 * 3600 s apart; any other gap just moves the baseline on. Counts those changes and the ones where
 * a cell rose, and notes the hour of day of a decrease. A decrease at a different hour sets
 * amounts_, which ends the check.
 */
#include "running_total_check.hpp"

#include <algorithm>
#include <cmath>

namespace vrenk::convert {

RunningTotalCheck::RunningTotalCheck(std::size_t cells, std::size_t limit) : previous_(cells), limit_(limit) {}

void RunningTotalCheck::add(std::int64_t stamp, const float* values) {
  if (done()) return;
  if (previous_stamp_ && stamp - *previous_stamp_ == 3600) {
    bool rose = false, fell = false;
    for (std::size_t i = 0; i < previous_.size(); ++i) {
      // A running total stored in 32 bits may wobble in its last place.
      const float tolerance = 1e-6f * std::max(std::fabs(values[i]), std::fabs(previous_[i]));
      rose = rose || values[i] > previous_[i] + tolerance;
      fell = fell || values[i] < previous_[i] - tolerance;
    }
    ++changes_;
    rising_changes_ += rose;
    if (fell) {
      // Hour of day, also for stamps before 1970: −3600 gives ((−3600 % 86400) + 86400) % 86400 =
      // 82800, which is hour 23.
      const int hour = static_cast<int>(((stamp % 86400) + 86400) % 86400 / 3600);
      if (decrease_hour_ && *decrease_hour_ != hour) amounts_ = true;
      decrease_hour_ = hour;
    }
  }
  std::copy(values, values + previous_.size(), previous_.begin());
  previous_stamp_ = stamp;
}

}  // namespace vrenk::convert
