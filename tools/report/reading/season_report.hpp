#pragma once
// Everything the report tells, gathered in one record by the reading of the project
// (`season_walk.hpp`): the grid, the events with their files, one row per model day, and the
// season's totals per cell. The checks and the page above it read this record only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/grid_definition.hpp"
#include "figures/day_stats.hpp"
#include "reading/file_records.hpp"

namespace vrenk::report {

struct EventInfo {
  std::int32_t id = 0;
  std::string event_file;
  Date start;                 // the event file's start date
  std::size_t first_day = 0;  // index of the event's first day in `SeasonReport::days`
  std::size_t day_count = 0;
  std::int32_t last_hour = 0;  // the event's last hour: 8760, or 8784
  InputRecord hourly, daily;
  OutputRecord merged;
  std::string warnings;  // what the inputs' headers warn about, one per line
};

/// Where and why the reading stopped before the end of the run, where vrenk stops too: an
/// input that cannot be read, or a later event's event file or inputs.
struct ReadingStop {
  bool stopped = false;
  std::int32_t event = 0;
  std::int32_t hour = 0;  // the event's hour, 0 at its start
  std::string role;       // "daily input", "event file", ...
  std::string file;
  std::string what;      // in the words of the library that read it: the file, the line and what is wrong
  bool missing = false;  // the file does not exist
};

/// Where vrenk's own run got to, from its debug log: the model clock's last line.
struct DebugClock {
  bool found = false;
  std::int32_t year = 0, month = 0, day = 0, hour = 0;  // hour 24 carries the date of the next day

  /// Whether the clock got past `at`, a position of the same calendar.
  bool past(std::int32_t at_year, std::int32_t at_month, std::int32_t at_day, std::int32_t at_hour) const {
    // Hour 24 is hour 0 of the date it carries.
    const auto key = [](std::int32_t y, std::int32_t m, std::int32_t d, std::int32_t h) {
      return std::array<std::int32_t, 4>{y, m, d, h % 24};
    };
    return found && key(year, month, day, hour) > key(at_year, at_month, at_day, at_hour);
  }
};

/// A cell given on the command line, rows and columns from 1.
struct CellChoice {
  std::int32_t row = 0, col = 0;
};

/// One hour of a hyetograph: the hourly input and the merged output at its cell.
struct HyetographHour {
  FrameStamp stamp;
  float hourly = 0;
  float output = 0;  // NaN: written as asterisks
  bool has_output = false;
};

/// The hours around a cell-day: the day before, the day, and the day after it.
struct Hyetograph {
  std::string why;  // what singles the cell out
  std::size_t cell = 0;
  std::size_t day = 0;  // index into the days
  std::vector<HyetographHour> hours;
  // The gauge's amount of the day at the cell where the merge had no hourly rain to spread
  // it over (0: none), and the stamp of its daily frame, the day's first hour.
  double gauge_lost = 0;
  FrameStamp gauge_stamp;
};

struct SeasonReport {
  std::string project;  // the project directory as given
  GridDefinition grid;  // the pdl grid
  std::int32_t rows = 0, cols = 0;
  std::vector<EventInfo> events;
  std::int32_t events_in_chain = 0;  // events the event files name: more than `events` when the run stopped
  std::vector<DayRecord> days;
  CellTotals cells;
  ReadingStop stop;
  DebugClock debug_clock;
  WorstCells worst;
  std::optional<CellChoice> chosen_cell;
  std::vector<Hyetograph> hyetographs;

  std::size_t cell_count() const { return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols); }
  std::size_t cell_index(std::int32_t row, std::int32_t col) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col - 1);
  }
};

}  // namespace vrenk::report
