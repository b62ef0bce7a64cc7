#pragma once
// Everything the report tells, gathered in one record: the grid, the events with their
// files, one row per model day, and the season's totals per cell.
#include <cstdint>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "day_stats.hpp"
#include "merge_reading.hpp"

namespace vrenk::report {

struct EventInfo {
  std::int32_t id = 0;
  std::string event_file;
  Date start;                 // the event file's start date
  std::size_t first_day = 0;  // index of the event's first day in `SeasonReport::days`
  std::size_t day_count = 0;
  FileTally hourly, daily;
  OutputTally merged;
  std::string warnings;  // reader warnings, one per line
};

struct SeasonReport {
  std::string project;  // the project directory as given
  GridDefinition grid;  // the pdl grid
  std::int32_t rows = 0, cols = 0;
  std::vector<EventInfo> events;
  std::vector<DayRecord> days;
  CellTotals cells;

  std::size_t cell_count() const { return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols); }
};

}  // namespace vrenk::report
