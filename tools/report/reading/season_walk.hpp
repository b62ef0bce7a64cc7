#pragma once
// The reading of a project for the report: the chain of events and the grid
// (`project::EventChain`), per event the inputs walked hour by hour through the one schedule
// that vrenk walks (`project::EventInputs`) and the merged output read beside them, the
// model clock giving each day its date. The day's grids are reduced as each day ends;
// nothing grows with the number of frames.
#include <stdexcept>

#include "reading/season_report.hpp"

namespace vrenk::report {

/// A project that leaves nothing to report: its first event file, its pdl file, its first
/// event's inputs or its clock's start cannot be read. `what()` says the file, its line and
/// what is wrong, in the words of the library that read it.
class project_unreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Fills `report` from the project in the working directory. A file that cannot be read
/// before the first event's first hour throws `project_unreadable` (a read that fails,
/// `file_error`). A file that cannot be read later ends the reading there, as it ends vrenk's
/// run: `report.stop` says where and why, and the days from there on are `not_read`.
void read_season(SeasonReport& report, bool show_progress);

}  // namespace vrenk::report
