#pragma once
// A vrenk project as the program reads it, for the tools: its chain of events (each event
// file with the files it names and the settings in effect) and its grid (the pdl header),
// read in the program's order and with the program's carry-over from event to event, but
// without its console, debug files or file-name table. Warnings go to a callback; a fault
// of a file is a `project_error`.
//
//   const Project project = Project::open(dir);            // every event, or the first fault
//   for (const Event& event : project.events()) ...
//
//   EventChain chain = EventChain::open(dir);              // one event at a time, as vrenk
//   while (std::optional<Event> event = chain.next()) ...  // runs them; a bad file throws
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/grid_definition.hpp"
#include "event/event_settings.hpp"
#include "grid/pdl_header.hpp"
#include "project/project_error.hpp"

namespace vrenk::project {

/// A file named in a project.
struct ProjectFile {
  std::string name;              // as named: "radcl\\hourly_met.r2c", "dummy" where an event file gives none
  std::filesystem::path path;    // the name below the project directory, backslashes as separators; empty for an empty name
  std::int64_t line = 0;         // the line of the event file that names it; 0 when carried over or the default

  bool operator==(const ProjectFile&) const = default;
};

struct Date {
  std::int32_t year = 0, month = 0, day = 0;
  bool operator==(const Date&) const = default;
};

/// One event of the chain.
struct Event {
  std::int32_t number = 0;  // 1 for event/event.evt, then in the order of its list
  ProjectFile file;         // the event file: "event/event.evt", then the names of the first event's list
  Date start;               // :year, :month, :day as given (no range test)
  std::int32_t hours = 0;   // the hours vrenk runs: 8784 when the start year is divisible by 4, else 8760
  ProjectFile hourly;       // :griddedhourlyprecip (a chained event keeps the previous name)
  ProjectFile daily;        // :griddeddailyprecip (a chained event keeps the previous name)
  ProjectFile output;       // :griddedrainfile ("dummy" in a chained event that gives none)
  ProjectFile pdl;          // :pointdatalocations of this event file (the grid is the first event's)
  std::string source_file;  // the output's :SourceFile: the first 30 characters of :pointprecip
  float rain_conversion = 0;  // :rainconvfactor, the output's :UnitConversion
  ModelSettings settings;     // the settings in effect, with what the first event fixes
  event_settings record;      // the event record after this file: every value and file name by number
};

/// The grid of the run: the pdl header of the first event.
struct Grid {
  ProjectFile file;
  PdlHeader::Layout layout = PdlHeader::Layout::keyword;
  GridDefinition definition;           // all zero for the old one-line layout
  std::int32_t columns = 0, rows = 0;  // the counts the program sizes its grids with
};

struct Options {
  /// Called for each warning, in the order the program gives them; none when empty.
  std::function<void(const project_warning&)> on_warning;
};

/// The events of a project one at a time, in the order and at the pace of the program:
/// the first event file and the pdl header when opened, each chained event file when its
/// event is asked for. A fault throws `project_error`; asking again throws it again.
class EventChain {
 public:
  /// Reads `dir`/event/event.evt and the pdl header it names (names in event files are
  /// relative to `dir`; an empty `dir` is the working directory).
  static EventChain open(const std::filesystem::path& dir, Options options = {});

  const Grid& grid() const { return grid_; }
  /// The events of the chain, fixed by the first event file's :noeventstofollow.
  std::int32_t event_count() const { return event_count_; }

  /// The next event, or nothing after the last.
  std::optional<Event> next();

 private:
  EventChain(std::filesystem::path dir, Options options);
  Event read_event(const std::string& name, std::int32_t number);

  std::string dir_;
  Options options_;
  EventState state_;
  Grid grid_;
  std::int32_t event_count_ = 1;
  std::vector<std::string> chained_;  // the first event's list: events 2 to event_count
  std::optional<Event> first_;        // read when opened, handed out first
  std::int32_t next_number_ = 1;
  std::optional<project_error> fault_;
};

/// A whole project: every event of the chain and the grid.
class Project {
 public:
  /// Reads every event file and the pdl header of the project in `dir`; throws the first
  /// `project_error`, in the program's order (the first event file, the pdl file, the
  /// chained event files).
  static Project open(const std::filesystem::path& dir, Options options = {});

  const std::vector<Event>& events() const& { return events_; }
  const Grid& grid() const& { return grid_; }
  // Of a project that goes at the end of the statement (`for (auto& e :
  // Project::open(dir).events())`), the events and the grid themselves.
  std::vector<Event> events() && { return std::move(events_); }
  Grid grid() && { return std::move(grid_); }

 private:
  std::vector<Event> events_;
  Grid grid_;
};

}  // namespace vrenk::project
