#pragma once
// The model clock: turns an event's hour counter into a calendar position.
#include <cstdint>

#include "common/run_state.hpp"

namespace vrenk {

/// Sets `jz` to the whole part of `time` and `run.clock` to the calendar position of that
/// hour. `day_of_year` is held by the caller for the whole run. The first call of the run
/// starts the calendar at the event start date; a start month outside 1 to 12 stops the
/// run. Later calls continue the date, also across chained events. `time` is the driver's
/// hour counter: 1.0 upward, whole hours.
void timer(Run& run, std::int32_t& jz, float time, std::int32_t& day_of_year);

}  // namespace vrenk
