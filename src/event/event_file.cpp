#include "event/event_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <new>
#include <string_view>

#include "common/file_paths.hpp"
#include "common/keyword_line.hpp"
#include "common/line_reader.hpp"
#include "common/text.hpp"
#include "event/event_keywords.hpp"

namespace vrenk {

namespace {

// The event file's lines, counted as they are read.
class NumberedLines {
 public:
  NumberedLines(LineReader& reader, EventRead& read) : reader_(reader), read_(read) {}
  bool next(std::string_view& line) {
    if (!reader_.next(line)) return false;
    ++read_.lines;
    return true;
  }

 private:
  LineReader& reader_;
  EventRead& read_;
};

// Resets at the start of a read: what a chained event file does not say falls back to
// these values; everything else keeps the previous event's value.
void reset_event(EventState& state) {
  event_settings& event = state.event;
  if (state.first_call) {
    event.iceflg = event.icerivflg = event.icelakeflg = event.tb0flg = event.xmlflg = 'n';
    state.first_call = false;
  }
  event.lakeflg = event.fliflg = 'n';
  event.year = event.month = event.day = event.hour = 0;
  event.deltat_report = 1;
  event.spinupevents = 0;
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

event_error::Fields fields_of(const std::string& file, std::int64_t line) {
  event_error::Fields fields;
  fields.file = file;
  fields.line = line;
  return fields;
}

void open_event_file(LineReader& reader, const EventSource& source) {
  const std::string path = path_in(source.directory, source.name);
  if (!file_exists(path)) throw event_error(event_error::kind::not_found, fields_of(source.name, 0));
  int error_code = 0;
  bool opened = false;
  if (is_directory(path))
    error_code = EISDIR;  // a directory would open here, only to fail at its first read
  else
    opened = reader.open(path, error_code);
  if (!opened) {
    event_error::Fields fields = fields_of(source.name, 0);
    fields.error_code = error_code;
    throw event_error(event_error::kind::cannot_open, std::move(fields));
  }
}

// The list of chained event files that follows ":noeventstofollow". The line right after
// the keyword is a heading and is skipped in every event file; only the first event reads
// the names, one per line, each taken whole.
void read_event_list(const EventSource& source, const EventState& state, NumberedLines& lines, EventRead& read) {
  const std::int64_t keyword_line = read.lines;
  std::string_view line;
  if (!lines.next(line)) throw event_error(event_error::kind::list_missing, fields_of(source.name, keyword_line));
  const std::int32_t count = state.event.noeventstofollow;
  if (!source.first_event || count <= 0) return;
  const auto no_room = [&] {
    event_error::Fields fields = fields_of(source.name, keyword_line);
    fields.count = count;
    return event_error(event_error::kind::list_too_long, std::move(fields));
  };
  if (count == std::numeric_limits<std::int32_t>::max()) throw no_room();
  read.event_count = count + 1;
  try {
    // Names are kept as they are read, so a count far beyond the file's lines costs nothing.
    for (std::int32_t found = 0; found < count; ++found) {
      if (!lines.next(line)) {
        event_error::Fields fields = fields_of(source.name, read.lines);
        fields.count = count;
        fields.found = found;
        throw event_error(event_error::kind::list_short, std::move(fields));
      }
      const std::string_view name = trim_right(line);
      if (name.size() > file_name_capacity) {
        event_error::Fields fields = fields_of(source.name, read.lines);
        fields.text = name;
        fields.line_text = line;
        fields.expected = "an event file name of at most 256 characters";
        throw event_error(event_error::kind::bad_value, std::move(fields));
      }
      const auto index = static_cast<std::size_t>(found);
      if (index < read.chained.size())
        read.chained[index] = name;
      else
        read.chained.emplace_back(name);
      read.listed.emplace_back(name);
    }
  } catch (const std::bad_alloc&) {
    throw no_room();
  }
}

void read_keyword_lines(const EventSource& source, EventState& state, NumberedLines& lines, EventRead& read) {
  std::string_view raw;
  std::string line;
  KeywordLine parsed;
  while (lines.next(raw)) {
    line.assign(raw.substr(0, line_capacity));
    if (!parse_keyword_line(line, parsed)) continue;  // comments, blank lines, stray list lines
    const std::string_view keyword = parsed.keyword;
    if (keyword == ":filetype" || keyword == ":fileversionno") continue;
    const EventLineSource where{source.name, read.lines, trim_right(line)};
    const int result = parse_event_keyword(state.event, keyword, parsed.keyword_length, parsed.value, where);
    if (result == 1) read.keyword_lines.insert_or_assign(std::string(keyword), read.lines);
    if (keyword == ":noeventstofollow") {
      read_event_list(source, state, lines, read);
    } else if (result == -1 && is_strict_event_keyword(keyword)) {
      event_error::Fields fields = fields_of(source.name, where.number);
      fields.keyword = keyword;
      fields.text = keyword;
      fields.line_text = where.line;
      throw event_error(event_error::kind::missing_value, std::move(fields));
    }
  }
}

}  // namespace

std::int64_t EventRead::line_of(std::string_view keyword) const {
  const auto found = keyword_lines.find(keyword);
  return found == keyword_lines.end() ? 0 : found->second;
}

void read_event_file(const EventSource& source, EventState& state, EventRead& read) {
  event_settings& event = state.event;
  reset_event(state);
  LineReader reader;
  open_event_file(reader, source);
  for (int number = 1; number <= 60; ++number) event.file_names[static_cast<std::size_t>(number)] = "dummy";

  NumberedLines lines(reader, read);
  read_keyword_lines(source, state, lines, read);
  reader.close();
  read.values = derive_event_values(state);
  read.stage = EventRead::Stage::read;

  // A fault of the settings is on the line that gives the flag or the name, where this
  // file gives it.
  const auto on_its_line = [&](const event_error& e) {
    const char* keyword = e.code() == event_error::kind::init_flag    ? ":initflg"
                          : e.code() == event_error::kind::route_flag ? ":routeflg"
                                                                      : ":climatenormalsdiff";
    event_error::Fields fields = e.fields();
    fields.line = read.line_of(keyword);
    return event_error(e.code(), std::move(fields));
  };
  try {
    check_differences_file(state, source.first_event,
                           file_exists(path_in(source.directory, event.file_names[60])), source.name);
    read.stage = EventRead::Stage::checked;
    read.warning = derive_model_flags(state, source.first_event, source.name);
  } catch (const event_error& e) {
    throw on_its_line(e);
  }
  read.stage = EventRead::Stage::done;
}

}  // namespace vrenk
