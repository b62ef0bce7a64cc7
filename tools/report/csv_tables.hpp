#pragma once
// The report's two tables: daily_balance.csv (one row per model day of every event) and
// cells.csv (one row per grid cell, totals of the season). Column names are stable; the
// README lists them.
#include <iosfwd>

#include "season_report.hpp"

namespace vrenk::report {

void write_daily_balance(std::ostream& out, const SeasonReport& report);
void write_cells(std::ostream& out, const SeasonReport& report);

/// What the day table says in its `output` column.
const char* output_state_name(DayOutput output);

}  // namespace vrenk::report
