/*
 * Builds the message of an event_error from its kind and fields: a location prefix, then one
 * sentence for the kind. The constructor hands this text to std::runtime_error, so what() returns
 * it. The kind and fields are kept for callers that write their own lines.
 */
#include "event/event_error.hpp"

#include <cstring>

namespace vrenk {

namespace {

std::string describe(event_error::kind code, const event_error::Fields& f) {
  using kind = event_error::kind;
  std::string where = f.file;
  if (f.line > 0) where += ", line " + std::to_string(f.line);
  where += ": ";
  const std::string quoted_keyword = "'" + f.keyword + "'";
  switch (code) {
    case kind::not_found:
      return where + "not found";
    case kind::cannot_open:
      return where + "cannot be opened (" + std::strerror(f.error_code) + ")";
    case kind::unknown_keyword:
      return where + "'" + f.text + "' is not a keyword of event files";
    case kind::bad_value:
      // A name from the event list has no keyword, so it reads "'NAME' is not" followed by the
      // expected text.
      if (f.keyword.empty()) return where + "'" + f.text + "' is not " + f.expected;
      return where + quoted_keyword + " has '" + f.text + "', not " + f.expected;
    case kind::missing_value:
      return where + quoted_keyword + " has no value";
    case kind::list_missing:
      return where + "the file ends right after ':noeventstofollow': expected a heading line and the names of " +
             "the event files that follow";
    case kind::list_too_long:
      return where + "':noeventstofollow' " + std::to_string(f.count) + " announces more event files than can be held";
    case kind::list_short:
      return where + "the file ends after " + std::to_string(f.found) + " of the " + std::to_string(f.count) +
             " event file names that ':noeventstofollow' announces";
    case kind::differences_missing:
      return where + "the first event has a climate-normals difference file (':climatenormalsdiff') and this " +
             "event's, '" + f.text + "', does not exist";
    case kind::init_flag:
      return where + "initflg 'y' goes only with modelflg 'n', not '" + f.text + "'";
    case kind::route_flag:
      return where + "routeflg 'y' goes only with modelflg 'n', not '" + f.text + "'";
  }
  // Reached only for a kind value outside the listed enumerators.
  return where + "cannot be read";
}

}  // namespace

// The base class is built before the members, so describe reads fields before they are moved into
// fields_.
event_error::event_error(kind code, Fields fields)
    : std::runtime_error(describe(code, fields)), code_(code), fields_(std::move(fields)) {}

}  // namespace vrenk
