#pragma once
// The program's event file reading: `read_event_file` for the event file named in the
// file-name table, with the program's console lines, debug-log echo, stops and the one
// wait for Enter.
#include "common/run_state.hpp"
#include "event/event_settings.hpp"

namespace vrenk {

/// Reads the event file named in `fln` slot 99 as event `run.id`: fills the file-name
/// table, the event date, `run.event_count` and `run.event_fln` (first event), echoes what
/// it read to the console and the debug log, and hands back the event's rain conversion
/// factor (also kept in `run.rain_conversion`). Every fatal condition stops the run inside
/// the call (`fatal_stop`), after the echo of what was read before it.
void read_evt(Run& run, EventState& state, float& rain_conversion);

}  // namespace vrenk
