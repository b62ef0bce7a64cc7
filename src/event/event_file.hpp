#pragma once
// The event file reader: one event file per call (the first of a run, then each chained
// event), read over the state that the chain carries from event to event, with the
// settings derived from it and checked. It knows no console and no file-name table: it
// gives back plain records, the warning as data and every fault as `event_error`; the
// program prints them through `read_evt`, a project reader turns them into its own.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "event/event_error.hpp"
#include "event/event_settings.hpp"

namespace vrenk {

/// An event file to read.
struct EventSource {
  std::string name;        // as the run names it: "event/event.evt", or as the first event's list gives it
  std::string directory;   // names in event files are relative to it (empty: the working directory)
  bool first_event = true;  // the first event of the chain: its list counts, and it fixes the first-event memory
};

/// What the read of one event file gave, filled in as the read goes: after a fault, what
/// was read before it (the program echoes that much).
struct EventRead {
  enum class Stage {
    started,  // the file is being opened and read
    read,     // every line was read: the record, the list and the event's values are complete
    checked,  // the differences-file check passed
    done,     // the flags were derived and checked: the settings in `EventState` are in effect
  };
  Stage stage = Stage::started;
  std::int64_t lines = 0;  // lines of the file read so far

  // The first event's list of chained event files (":noeventstofollow" N and N names).
  // A second list in the same file writes over the first; a chained event's list is skipped.
  std::int32_t event_count = 0;       // 1 + N of the last list with N above 0; 0 when no list counts
  std::vector<std::string> chained;   // events 2, 3, ...: the names as listed (whole, leading blanks kept)
  std::vector<std::string> listed;    // every name of every list, in the order read

  EventValues values;                   // set at `read`
  std::optional<EventWarning> warning;  // set at `done`
  // Where each keyword was last given in this file, by its lower-case keyword.
  std::map<std::string, std::int64_t, std::less<>> keyword_lines;

  /// The line of this file that last gave `keyword` (lower case), 0 when none did.
  std::int64_t line_of(std::string_view keyword) const;
};

/// Reads the event file `source.name` into `state` and `read`. The event record is not
/// cleared between events: what a chained event file does not say keeps the previous
/// event's value, except what every read resets (file names 1 to 60 fall back to "dummy",
/// the date to 0, ...). Throws `event_error` on a fault of the file or of its settings and
/// `file_error` on a read error; `read` then holds what was read before it.
void read_event_file(const EventSource& source, EventState& state, EventRead& read);

}  // namespace vrenk
