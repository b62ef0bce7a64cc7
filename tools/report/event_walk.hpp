#pragma once
// Walks the run as vrenk does: the event file chain, the pdl grid, and per event every
// model hour with the frames due at it, the model clock giving each day its date. The
// day's grids are reduced as each day ends; nothing grows with the number of frames.
#include "merge_reading.hpp"
#include "season_report.hpp"

namespace vrenk::report {

/// Fills `report` from the project in the working directory. A reader that stops throws
/// `fatal_stop` after writing its lines to `reading`'s console text.
void walk_events(MergeReading& reading, SeasonReport& report, bool show_progress);

}  // namespace vrenk::report
