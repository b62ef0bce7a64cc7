#pragma once
// The model clock: turns an event's hour counter into a calendar position.
#include <cstdint>

#include "common/run_state.hpp"

namespace vrenk {

/// Sets `jz` to `hour` and `run.clock` to the calendar position of that hour of the event.
/// `day_of_year` is held by the caller for the whole run. The first call of the run starts
/// the calendar at the event start date; a start month outside 1 to 12 stops the run. Later
/// calls continue the date, also across chained events. The hours of an event count from 1.
void timer(Run& run, std::int32_t& jz, std::int32_t hour, std::int32_t& day_of_year);

/// The same with the hour as a real (its whole part is taken), as the suite's clock is
/// called elsewhere.
void timer(Run& run, std::int32_t& jz, float time, std::int32_t& day_of_year);

}  // namespace vrenk
