#include "event/event_reader.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/free_line.hpp"
#include "common/line_reader.hpp"
#include "common/number_format.hpp"
#include "common/text.hpp"
#include "event/event_echo.hpp"
#include "event/event_keywords.hpp"
#include "common/keyword_line.hpp"

namespace vrenk {

namespace {

constexpr int event_file_slot = 99;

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

void open_event_file(Run& run, LineReader& reader, const std::string& name) {
  if (!file_exists(name))
    fatal(run.console,
          {free_line("Attempting to open the file ", first_chars(name, 40)), "but it is not found (in this location)",
           free_line("in read_evt @ 188  unit=", event_file_slot), "Possibel cause: Not in proper working directory",
           "", "Program aborted in read_evt @ 159"});
  const std::string path = native_path(name);
  int error_code = 0;
  bool opened = false;
  if (is_directory(path))
    error_code = EISDIR;  // a directory would open here, only to fail at its first read
  else
    opened = reader.open(path, error_code);
  if (!opened) {
    const std::string what = " error opening unit 99, file name= " + first_chars(name, 30);
    run.debug_log.line(what);
    fatal(run.console, {what, free_line("iostat= ", error_code), "", " program terminated in rdevt"});
  }
}

// The list of chained event files that follows ":noeventstofollow". The line right after
// the keyword is a heading and is skipped in every event file; only the first event reads
// the names, one per line, each taken whole.
void read_event_list(Run& run, const EventState& state, LineReader& reader, const std::string& file) {
  std::string_view line;
  if (!reader.next(line))
    fatal(run.console, {"ERROR: the event file " + file + " ends right after its :noeventstofollow line",
                        "Program aborted in read_evt: event list missing"});
  const std::int32_t count = state.event.noeventstofollow;
  if (run.id != 1 || count <= 0) return;
  const char* const no_room = "Warning: error with allocation of event_fln in read_evt";
  if (count == std::numeric_limits<std::int32_t>::max()) fatal(run.console, {no_room});
  run.event_count = count + 1;
  try {
    // Slots grow as names are read, so a count far beyond the file's lines costs nothing.
    if (run.event_fln.size() < 2) run.event_fln.resize(2);
    for (std::size_t slot = 2; slot <= static_cast<std::size_t>(count) + 1; ++slot) {
      if (!reader.next(line))
        fatal(run.console, {free_line("Error reading file no ", count, " in rdevt"),
                            "possible cause: number of files listed ", "in the event file is shorter",
                            free_line("than the specified ", count), "", "Program abortedin rdevt @ 460"});
      const std::string_view name = trim_right(line);
      if (name.size() > FileNameTable::capacity)
        bad_value(run.console, file, line, name, "an event file name of at most 256 characters");
      if (slot < run.event_fln.size())
        run.event_fln[slot] = name;
      else
        run.event_fln.emplace_back(name);
      run.debug_log.line(name);
      run.debug_log.line(name);
    }
  } catch (const std::bad_alloc&) {
    fatal(run.console, {no_room});
  }
}

void read_keyword_lines(Run& run, EventState& state, LineReader& reader, const std::string& file) {
  std::string_view raw;
  std::string line;
  KeywordLine parsed;
  while (reader.next(raw)) {
    line.assign(raw.substr(0, line_capacity));
    if (!parse_keyword_line(line, parsed)) continue;  // comments, blank lines, stray list lines
    const std::string_view keyword = parsed.keyword;
    if (keyword == ":filetype" || keyword == ":fileversionno") continue;
    const EventLineSource source{run.console, file, trim_right(line)};
    const int result = parse_event_keyword(state.event, keyword, parsed.keyword_length, parsed.value, source);
    if (keyword == ":noeventstofollow") {
      read_event_list(run, state, reader, file);
    } else if (result == -1 && is_strict_event_keyword(keyword)) {
      fatal(run.console,
            {"ERROR parsing " + file, "   in line: " + std::string(source.line), " Stopped in read_evt @ 577"});
    }
  }
}

std::string date_line(const event_settings& event) {
  std::string date;
  append_int(date, event.year, 4);
  date += '/';
  append_int(date, event.month, 2);
  date += '/';
  append_int(date, event.day, 2);
  return date;
}

// File-name numbers that go into the file-name table.
bool copied_to_table(int number) { return number <= 60 || (number >= 62 && number <= 65) || number == 68; }

}  // namespace

void read_evt(Run& run, EventState& state, float& rain_conversion) {
  event_settings& event = state.event;
  reset_event(state);
  const std::string file = run.fln[event_file_slot];
  LineReader reader;
  open_event_file(run, reader, file);
  for (int number = 1; number <= 60; ++number) event.file_names[static_cast<std::size_t>(number)] = "dummy";

  read_keyword_lines(run, state, reader, file);

  run.console.line(date_line(event));
  write_event_echo(run.debug_log, event);
  derive_event_values(run, state);
  write_file_name_lines(run.debug_log, event);
  for (int number = 1; number <= event_settings::file_name_count; ++number)
    if (copied_to_table(number)) run.fln.set(number, event.file_names[static_cast<std::size_t>(number)]);
  check_differences_file(run, state);
  run.debug_log.line(" Input files from event.evt");
  reader.close();
  derive_model_flags(run, state);
  write_settings_echo(run, state);
  rain_conversion = run.rain_conversion;
}

}  // namespace vrenk
