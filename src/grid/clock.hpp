#pragma once
// The model clock's calendar: turns an event's hour counter into a calendar position.
// Every year divisible by 4 is a leap year, 1900 and 2100 included; hours run 1 to 24 in a
// day, hour 24 carrying the date of the following day.
#include <cstdint>
#include <stdexcept>

#include "common/clock_values.hpp"

namespace vrenk {

/// A start date the calendar cannot begin at, or a year it cannot count past.
class clock_error : public std::runtime_error {
 public:
  enum class kind {
    bad_start_month,    // `value`: a month outside 1 to 12
    bad_start_day,      // `value`: a day beyond the range of day numbers
    year_out_of_range,  // `value`: the year 2147483647, which has no year after it
  };
  clock_error(kind code, std::int32_t value);
  kind code() const { return code_; }
  std::int32_t value() const { return value_; }

 private:
  kind code_;
  std::int32_t value_;
};

/// The date the calendar starts at: the first event's `:year`, `:month`, `:day`.
struct ClockStart {
  std::int32_t year = 0, month = 0, day = 0;
};

/// The hours the program runs in an event that starts in `year`, the clock's year: 8784
/// when the year is divisible by 4, else 8760.
std::int32_t event_hours(std::int32_t year);

/// Sets `clock` to the calendar position of hour `hour` of an event (the hours of an event
/// count from 1). `day_of_year` is held by the caller for the whole run. The first call
/// (`clock.first_call`) starts the calendar at `start`; later calls continue the date, also
/// across chained events, and do not look at `start`. Throws `clock_error` for a start
/// month outside 1 to 12, a start day out of range, or a year past 2147483647.
void advance_clock(ClockValues& clock, std::int32_t hour, std::int32_t& day_of_year, const ClockStart& start);

}  // namespace vrenk
