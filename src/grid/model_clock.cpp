#include "grid/model_clock.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

#include "common/fatal.hpp"
#include "common/free_line.hpp"

namespace vrenk {

namespace {

// Day of the year on which each month begins; index 0 is unused so that months index
// directly. Every year divisible by 4 is a leap year, 1900 and 2100 included.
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

}  // namespace

void timer(Run& run, std::int32_t& jz, float time, std::int32_t& day_of_year) {
  timer(run, jz, static_cast<std::int32_t>(time), day_of_year);  // truncation toward zero
}

void timer(Run& run, std::int32_t& jz, std::int32_t hour, std::int32_t& day_of_year) {
  ClockValues& clock = run.clock;
  jz = hour;
  const std::int32_t h = jz % 24;

  if (clock.first_call) {
    const std::int32_t month = run.event_month;
    if (month < 1 || month > 12) {
      const std::string what = free_line("ERROR: the event start month", month, "in", run.fln[99], "is not 1 to 12");
      fatal(run.console, {what, "Program aborted in timer: bad start month"});
    }
    clock.clock_year = run.event_year;
    clock.clock_month = month;
    clock.clock_leap = is_leap(run.event_year);
    const std::int32_t first = month_start(clock.clock_leap)[static_cast<std::size_t>(month)];
    const std::int64_t day = std::max<std::int64_t>(1, std::int64_t{run.event_day} + first - 1);
    if (day > std::numeric_limits<std::int32_t>::max()) {
      const std::string what =
          free_line("ERROR: the event start day", run.event_day, "in", run.fln[99], "is out of range");
      fatal(run.console, {what, "Program aborted in timer: bad start day"});
    }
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
      if (clock.clock_year == std::numeric_limits<std::int32_t>::max()) {
        const std::string what =
            free_line("ERROR: the model clock cannot count past the year", clock.clock_year, "in", run.fln[99]);
        fatal(run.console, {what, "Program aborted in timer: year out of range"});
      }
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
