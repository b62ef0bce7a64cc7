#pragma once
// How far vrenk's own run got, from its debug log: the model clock's last line.
#include <string>

#include "reading/season_report.hpp"

namespace vrenk::report {

/// The last clock line ("       Now    2018       1       5       3") of the debug log at
/// `path`; not found when the log or the line is missing.
DebugClock read_debug_clock(const std::string& path);

}  // namespace vrenk::report
