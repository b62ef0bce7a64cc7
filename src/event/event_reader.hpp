#pragma once
// The event file reader: reads one event file per call (the first one, then each
// chained event), fills the file-name table and derives the settings in effect.
#include "common/run_state.hpp"
#include "event/event_settings.hpp"

namespace vrenk {

/// Reads the event file named in `fln` slot 99 as event `run.id`; hands back the event's
/// rain conversion factor (also kept in `run.rain_conversion`). Every fatal condition
/// stops the run inside the call.
void read_evt(Run& run, EventState& state, float& rain_conversion);

}  // namespace vrenk
