#pragma once
// The program's model clock: `advance_clock` on the run's clock, with the program's stops.
#include <cstdint>

#include "common/run_state.hpp"
#include "grid/clock.hpp"

namespace vrenk {

/// Sets `jz` to `hour` and `run.clock` to the calendar position of that hour of the event.
/// `day_of_year` is held by the caller for the whole run. The first call of the run starts
/// the calendar at the event start date (`run.event_year` ..); a start month outside 1 to
/// 12 stops the run. Later calls continue the date, also across chained events. The hours
/// of an event count from 1.
void timer(Run& run, std::int32_t& jz, std::int32_t hour, std::int32_t& day_of_year);

/// The same with the hour as a real (its whole part is taken), as the suite's clock is
/// called elsewhere.
void timer(Run& run, std::int32_t& jz, float time, std::int32_t& day_of_year);

}  // namespace vrenk
