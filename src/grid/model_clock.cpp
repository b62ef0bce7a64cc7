/*
 * Runs `advance_clock` on the run's clock, starting it from the run's event start date, and turns
 * each `clock_error` into a stop of the run whose message names the file `run.fln[99]` and the
 * offending value. The real-hour overload takes the whole part and forwards to the integer one.
 */
#include "grid/model_clock.hpp"

#include <string>

#include "common/fatal.hpp"
#include "common/free_line.hpp"
#include "grid/clock.hpp"

namespace vrenk {

void timer(Run& run, std::int32_t& jz, float time, std::int32_t& day_of_year) {
  timer(run, jz, static_cast<std::int32_t>(time), day_of_year);  // truncation toward zero
}

void timer(Run& run, std::int32_t& jz, std::int32_t hour, std::int32_t& day_of_year) {
  // `jz` is set before the clock moves, so it holds the hour even when the clock throws.
  jz = hour;
  try {
    advance_clock(run.clock, hour, day_of_year, {run.event_year, run.event_month, run.event_day});
  } catch (const clock_error& e) {
    const std::string& file = run.fln[99];
    switch (e.code()) {
      case clock_error::kind::bad_start_month:
        fatal(run.console, {free_line("ERROR: the event start month", e.value(), "in", file, "is not 1 to 12"),
                            "Program aborted in timer: bad start month"});
      case clock_error::kind::bad_start_day:
        fatal(run.console, {free_line("ERROR: the event start day", e.value(), "in", file, "is out of range"),
                            "Program aborted in timer: bad start day"});
      case clock_error::kind::year_out_of_range:
        fatal(run.console, {free_line("ERROR: the model clock cannot count past the year", e.value(), "in", file),
                            "Program aborted in timer: year out of range"});
    }
    // If `fatal` returns, the same `clock_error` goes on to the caller.
    throw;
  }
}

}  // namespace vrenk
