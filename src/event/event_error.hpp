#pragma once
// What can be wrong with an event file or with the settings it gives, in the event
// reader's own words: the file as named, the line as counted in the file (from 1), the
// offending text and what was expected. The program's own message lines for each kind are
// built by its printing adapter (`read_evt`).
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vrenk {

class event_error : public std::runtime_error {
 public:
  enum class kind {
    not_found,            // no file of that name
    cannot_open,          // the file exists but cannot be opened (`error_code`)
    unknown_keyword,      // `text`: the keyword, lower-cased
    bad_value,            // `keyword`'s value `text` is not `expected`; a list name has no keyword
    missing_value,        // `keyword` must carry a value and has none
    list_missing,         // the file ends right after its ":noeventstofollow" line
    list_too_long,        // `count` event files are more than can be held
    list_short,           // the file ends before the `count` names of its event list
    differences_missing,  // the first event had a climate-normals difference file; `text` (this event's) does not exist
    init_flag,            // initflg "y" while modelflg (`text`) is not "n"
    route_flag,           // routeflg "y" while modelflg (`text`) as written is not "n" (first event)
  };

  struct Fields {
    std::string file;       // the event file as named
    std::int64_t line = 0;  // line of the file, from 1; 0 when the fault is not on one line
    std::string keyword;    // the keyword of the line, lower-cased
    std::string text;       // the offending text
    std::string line_text;  // the line as the reader parsed it (leading blanks removed, tabs as blanks)
    std::string expected;   // bad_value: "an integer", "a real number", ...
    std::int32_t count = 0;  // list_short, list_too_long: the event files announced
    std::int32_t found = 0;  // list_short: the names found
    int error_code = 0;      // cannot_open: the system's error code
  };

  event_error(kind code, Fields fields);

  kind code() const { return code_; }
  const Fields& fields() const { return fields_; }
  const std::string& file() const { return fields_.file; }
  std::int64_t line() const { return fields_.line; }
  const std::string& text() const { return fields_.text; }

 private:
  kind code_;
  Fields fields_;
};

}  // namespace vrenk
