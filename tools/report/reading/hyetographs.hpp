#pragma once
// The hours around the cell-days that stand out (the worst cells by undistributed amount,
// ratio and removed rain, the cell given with --cell, else the wettest cell-day): the
// hourly input and the merged output at the cell, hour by hour. The first pass over the
// files found the cell-days and the numbers of their frames; this pass reads those frames
// only, seeking past the others without taking their values apart.
#include "reading/season_report.hpp"

namespace vrenk::report {

/// Fills `report.hyetographs`. Throws `r2c::error` or `file_error` when a file cannot be
/// read again.
void read_hyetographs(SeasonReport& report);

}  // namespace vrenk::report
