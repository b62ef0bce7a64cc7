#pragma once
// The model clock: turns an event's hour counter into a calendar position.
#include <cstdint>

#include "common/run_state.hpp"

namespace vrenk {

/// Sets `jz` to the whole part of `time` and `run.clock` to the calendar position of that
/// hour. `day_of_year` is held by the caller for the whole run.
void timer(Run& run, std::int32_t& jz, float time, std::int32_t& day_of_year);

}  // namespace vrenk
