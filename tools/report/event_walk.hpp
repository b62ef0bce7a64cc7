#pragma once
// Walks the run as vrenk does: the event file chain, the pdl grid, and per event every
// model hour with the frames due at it, the model clock giving each day its date. The
// day's grids are reduced as each day ends; nothing grows with the number of frames.
#include "merge_reading.hpp"
#include "season_report.hpp"

namespace vrenk::report {

/// Fills `report` from the project in the working directory. A file that cannot be read
/// before the first event's first hour (the event file, the pdl file, the first event's
/// input headers) leaves nothing to report: its reader's `fatal_stop` (its lines in
/// `reading`'s console text), `input_fault` or `file_error` is thrown. A file that cannot
/// be read later ends the reading there, as it ends vrenk's run: `report.stop` says where
/// and why, and the days from there on are `not_read`.
void walk_events(MergeReading& reading, SeasonReport& report, bool show_progress);

}  // namespace vrenk::report
