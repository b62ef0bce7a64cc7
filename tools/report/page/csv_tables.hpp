#pragma once
// The report's two tables: daily_balance.csv (one row per model day of every event) and
// cells.csv (one row per grid cell, totals of the season). Column names are stable; the
// README lists them.
#include <iosfwd>
#include <string>
#include <vector>

#include "checks/checklist.hpp"
#include "checks/season_summary.hpp"
#include "reading/season_report.hpp"

namespace vrenk::report {

void write_daily_balance(std::ostream& out, const SeasonReport& report);
void write_cells(std::ostream& out, const SeasonReport& report);

/// summary.csv: a header and one row, the project in figures: the checklist's state (the
/// worst of its lines, then each line) and the season's totals. The overview of many
/// projects is these rows, one under the other.
void write_summary(std::ostream& out, const SeasonReport& report, const SeasonSummary& summary,
                   const std::vector<CheckLine>& checklist);
/// The header line of summary.csv.
std::string summary_header();

/// A field as CSV writes it: in double quotes (quotes doubled) when it holds a comma, a
/// quote or a line break.
std::string csv_field(const std::string& text);
/// One CSV line into its fields; a field in double quotes may hold commas and doubled
/// quotes. A carriage return (a line written on Windows) is dropped.
std::vector<std::string> csv_fields(const std::string& line);

/// What the day table says in its `output` column.
const char* output_state_name(DayOutput output);

}  // namespace vrenk::report
