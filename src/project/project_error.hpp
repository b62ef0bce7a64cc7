#pragma once
// What can be wrong with a project's event files and pdl header, and what they warn about,
// in the project reader's own words: the file as its project names it, the line of that
// file (from 1) and the offending text.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vrenk::project {

class project_error : public std::runtime_error {
 public:
  enum class kind {
    not_found,                 // an event file or the pdl file does not exist
    cannot_open,               // ... exists but cannot be opened (a directory, no permission)
    cannot_read,               // ... fails while it is read
    unknown_keyword,           // an event file's keyword that no event file has (`text`)
    bad_value,                 // a value that is not what its keyword takes (`text`)
    missing_value,             // an event file's keyword that must carry a value has none
    event_list_missing,        // the first event file ends right after ":noeventstofollow"
    event_list_too_long,       // ... announces more event files than can be held
    event_list_short,          // ... ends before the names it announces
    differences_file_missing,  // a chained event without the climate-normals difference file the first event had
    flags_conflict,            // initflg or routeflg "y" with a modelflg other than "n" (`text`)
    header_ends_early,         // the pdl file ends before its header does (or is empty)
    bad_grid,                  // the old one-line pdl layout gives no grid (`text` says why)
  };

  project_error(kind code, std::string file, std::int64_t line, std::string text, const std::string& what);

  kind code() const { return code_; }
  /// The file at fault, as the project names it ("event/event.evt", "basin\\grid.pdl").
  const std::string& file() const { return file_; }
  /// The line of that file, from 1; 0 when the fault is not on one line.
  std::int64_t line() const { return line_; }
  /// The offending text: the value, the keyword, the name, the flag.
  const std::string& text() const { return text_; }

 private:
  kind code_;
  std::string file_;
  std::int64_t line_;
  std::string text_;
};

/// Something a project's settings warn about; the project is read all the same.
struct project_warning {
  enum class kind {
    resume_flag,  // a chained event whose resumflg (`text`) is not "n": the model's state is reinitialised
  };
  kind code = kind::resume_flag;
  std::string file;       // the event file
  std::int64_t line = 0;  // the line of that file that gives the flag; 0 when it is carried from an earlier event
  std::string text;

  /// The warning in words: "event/e2.evt, line 4: resumflg 'y' ...".
  std::string message() const;
};

}  // namespace vrenk::project
