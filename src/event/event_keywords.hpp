#pragma once
// The vocabulary of event files: which keyword sets which field of the event record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "event/event_settings.hpp"

namespace vrenk {

/// Where a keyword line comes from, for the error about a value that cannot be read.
struct EventLineSource {
  std::string_view file;     // the event file as named
  std::int64_t number = 0;   // the line's number in the file
  std::string_view line;     // the line as parsed
};

/// Stores the first value of a keyword line into its field of the event record (file names
/// as far as their first blank or comma; ":basinfilename" and ":parfilename" keep only the
/// part after the last slash). Returns 1 when stored (or accepted and discarded), -1 when
/// the keyword carries no value. An unrecognized keyword, a value that cannot be converted
/// and a file name longer than a file-name slot (256 characters) throw `event_error`.
int parse_event_keyword(event_settings& event, std::string_view keyword, std::size_t length, std::string_view value,
                        const EventLineSource& source);

/// Whether the keyword is one that must carry a value (the reader stops when it has none).
bool is_strict_event_keyword(std::string_view keyword);

}  // namespace vrenk
