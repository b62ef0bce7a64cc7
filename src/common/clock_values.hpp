#pragma once
// The model clock's calendar position.
#include <cstdint>

namespace vrenk {

/// Where the model clock stands: the calendar position of the hour in hand.
struct ClockValues {
  std::int32_t clock_year = 0, clock_month = 0, clock_day = 0, clock_hour = 0;
  bool clock_leap = false;
  bool first_call = true;  // the next call initialises the calendar

  bool operator==(const ClockValues&) const = default;
};

}  // namespace vrenk
