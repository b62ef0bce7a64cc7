#include "grid/clock.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace vrenk {

namespace {

// Day of the year on which each month begins; index 0 is unused so that months index
// directly.
constexpr std::array<std::int32_t, 13> common_year_start = {0, 1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
constexpr std::array<std::int32_t, 13> leap_year_start = {0, 1, 32, 61, 92, 122, 153, 183, 214, 245, 275, 306, 336};

const std::array<std::int32_t, 13>& month_start(bool leap) { return leap ? leap_year_start : common_year_start; }

bool is_leap(std::int32_t year) { return year % 4 == 0; }

// The month in which day `day` of the year falls: the last month that begins on or before
// it. A day beyond the table falls in December; a day before January 1 (a caller's value
// that was never set by a first call) is counted in January, so no index leaves the table.
std::int32_t month_of(std::int64_t day, bool leap) {
  const auto& start = month_start(leap);
  for (std::int32_t m = 12; m >= 2; --m)
    if (day >= start[static_cast<std::size_t>(m)]) return m;
  return 1;
}

std::string describe(clock_error::kind code, std::int32_t value) {
  switch (code) {
    case clock_error::kind::bad_start_month:
      return "the event start month " + std::to_string(value) + " is not 1 to 12";
    case clock_error::kind::bad_start_day:
      return "the event start day " + std::to_string(value) + " is out of range";
    case clock_error::kind::year_out_of_range:
      return "the model clock cannot count past the year " + std::to_string(value);
  }
  return "the model clock cannot go on";
}

}  // namespace

clock_error::clock_error(kind code, std::int32_t value)
    : std::runtime_error(describe(code, value)), code_(code), value_(value) {}

std::int32_t event_hours(std::int32_t year) { return is_leap(year) ? 8784 : 8760; }

void advance_clock(ClockValues& clock, std::int32_t hour, std::int32_t& day_of_year, const ClockStart& start) {
  const std::int32_t h = hour % 24;

  if (clock.first_call) {
    const std::int32_t month = start.month;
    if (month < 1 || month > 12) throw clock_error(clock_error::kind::bad_start_month, month);
    const bool leap = is_leap(start.year);
    const std::int32_t first = month_start(leap)[static_cast<std::size_t>(month)];
    const std::int64_t day = std::max<std::int64_t>(1, std::int64_t{start.day} + first - 1);
    if (day > std::numeric_limits<std::int32_t>::max()) throw clock_error(clock_error::kind::bad_start_day, start.day);
    clock.clock_year = start.year;
    clock.clock_month = month;
    clock.clock_leap = leap;
    day_of_year = static_cast<std::int32_t>(day);
    clock.clock_day = day_of_year - first + 1;
    clock.clock_hour = h;  // a whole day on the first call stays hour 0
    clock.first_call = false;
    return;
  }

  // Counted in 64 bits so that a day number at the top of the range cannot overflow.
  std::int64_t d = day_of_year;
  if (h == 0) {
    d += 1;
    // The year as it stands now: another part may have stored a frame's year here.
    clock.clock_leap = is_leap(clock.clock_year);
    if (d > (clock.clock_leap ? 366 : 365)) {
      // The 32-bit year 2147483647 has no year after it.
      if (clock.clock_year == std::numeric_limits<std::int32_t>::max())
        throw clock_error(clock_error::kind::year_out_of_range, clock.clock_year);
      clock.clock_year += 1;
      d = 1;
    }
    day_of_year = static_cast<std::int32_t>(d);
  }
  clock.clock_month = month_of(d, clock.clock_leap);
  clock.clock_day =
      static_cast<std::int32_t>(d - month_start(clock.clock_leap)[static_cast<std::size_t>(clock.clock_month)] + 1);
  clock.clock_hour = h == 0 ? 24 : h;
  clock.first_call = false;
}

}  // namespace vrenk
