/*
 * Wraps `read_event_file` for the program. It reads the event file named in file-name slot 99 and
 * holds back any fault until what was read before it has been written out. It then copies the
 * result into `Run`: the chained-event list, the date, the rain conversion and the file-name
 * table. The echo depends on how far `EventRead::stage` got. The order is fixed: echo, then the
 * resume warning (which waits for Enter), then the stop for an `event_error`, then any other
 * exception rethrown. Only a complete read reaches the settings echo and the output parameter.
 * `stop` turns each `event_error` kind into the program's fixed message lines.
 */
#include "event/event_reader.hpp"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "common/free_line.hpp"
#include "common/number_format.hpp"
#include "common/text.hpp"
#include "event/event_echo.hpp"
#include "event/event_file.hpp"

namespace vrenk {

namespace {

// Also quoted in the not-found message.
constexpr int event_file_slot = 99;

// Year, month and day at widths 4, 2 and 2, separated by slashes.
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

// The program's lines for a fault of an event file or of its settings; stops the run.
[[noreturn]] void stop(Run& run, const event_error& e) {
  const event_error::Fields& f = e.fields();
  using kind = event_error::kind;
  // Each case ends in `fatal`. The call after the switch covers any kind not listed here.
  switch (e.code()) {
    case kind::not_found:
      fatal(run.console, {free_line("Attempting to open the file ", first_chars(f.file, 40)),
                          "but it is not found (in this location)",
                          free_line("in read_evt @ 188  unit=", event_file_slot),
                          "Possibel cause: Not in proper working directory", "", "Program aborted in read_evt @ 159"});
    case kind::cannot_open: {
      const std::string what = " error opening unit 99, file name= " + first_chars(f.file, 30);
      run.debug_log.line(what);
      fatal(run.console, {what, free_line("iostat= ", f.error_code), "", " program terminated in rdevt"});
    }
    case kind::unknown_keyword:
      fatal(run.console,
            {"", f.text, "This key word is not recognized", "Please update this program", "to the latest version", "",
             "If this exec is an older version & you would", "like to use it on a newer event file that has",
             "keywords that have been added since this exec", "was built, please edit the event files to",
             "delete these unrecognized lines", "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "",
             "Program aborted in EF_module @ 2763"});
    case kind::bad_value:
      bad_value(run.console, f.file, f.line_text, f.text, f.expected);
    case kind::missing_value:
      fatal(run.console, {"ERROR parsing " + f.file, "   in line: " + f.line_text, " Stopped in read_evt @ 577"});
    case kind::list_missing:
      fatal(run.console, {"ERROR: the event file " + f.file + " ends right after its :noeventstofollow line",
                          "Program aborted in read_evt: event list missing"});
    case kind::list_too_long:
      fatal(run.console, {"Warning: error with allocation of event_fln in read_evt"});
    case kind::list_short:
      fatal(run.console, {free_line("Error reading file no ", f.count, " in rdevt"),
                          "possible cause: number of files listed ", "in the event file is shorter",
                          free_line("than the specified ", f.count), "", "Program abortedin rdevt @ 460"});
    case kind::differences_missing:
      fatal(run.console, {"", "daily differences found for previous event(s) but",
                          "no this one. Not a good idea so program terminated", "Program aborted in read_evt @ L727"});
    case kind::init_flag:
      fatal(run.console, {"In the event file: initflg can not be `y`", "if the modelflg = not `n`",
                          "i.e. if the modelflg = `i`, `r` or `l`", "", "Program aborted in rdevt @ 257"});
    case kind::route_flag:
      fatal(run.console, {"", " You can not have the routeflg = y AND", " the modelflg = r, i or l ", "",
                          free_line(" Please pick one or the other as ", "\"n\""), "   and try again. Sorry.", "",
                          " Program aborted in rdevt @ 198"});
  }
  fatal(run.console, {e.what()});
}

// Blocks on the console until Enter is pressed. It runs before any fault is reported, so the user
// sees the warning even for a read that then stops.
void warn(Console& console, const EventWarning& warning) {
  console.line("WARNING:");
  console.line(free_line("resumflg =", shown_flag(warning.flag)));
  console.line("This will reinitialize state variables instead of ");
  console.line("carrying on with the model values");
  console.line("Not a good idea if not intended");
  console.empty();
  console.line("Hit enter to continue & accept consequences");
  console.wait_for_enter();
}

// The first event's list of chained events into `event_count` and `event_fln`.
void take_event_list(Run& run, const EventRead& read) {
  // A zero count means no list counted: the event is a chained one, or its file had no list. `Run`
  // keeps its earlier list.
  if (read.event_count == 0) return;
  run.event_count = read.event_count;
  // Slots 0 and 1 are never written. Chained event k goes to slot k. Entries beyond a shorter new
  // list stay as they were.
  if (run.event_fln.size() < 2) run.event_fln.resize(2);
  for (std::size_t i = 0; i < read.chained.size(); ++i) {
    const std::size_t slot = i + 2;
    if (slot < run.event_fln.size())
      run.event_fln[slot] = read.chained[i];
    else
      run.event_fln.push_back(read.chained[i]);
  }
}

}  // namespace

// Event `run.id == 1` is the first of the chain. The empty directory resolves names against the
// working directory.
void read_evt(Run& run, EventState& state, float& rain_conversion) {
  const std::string file = run.fln[event_file_slot];
  // A fault is acted on once what was read before it is echoed.
  EventRead read;
  std::optional<event_error> fault;
  std::exception_ptr read_error;
  // The fault is caught here rather than left to propagate, so that the partial read can be echoed
  // first.
  try {
    read_event_file({file, {}, run.id == 1}, state, read);
  } catch (const event_error& e) {
    fault = e;
  } catch (...) {
    read_error = std::current_exception();
  }

  // Taken even after a fault, since `read` holds whatever list was read before it.
  take_event_list(run, read);
  for (const std::string& name : read.listed) {
    run.debug_log.line(name);
    run.debug_log.line(name);
  }
  const event_settings& event = state.event;
  // Before the `read` stage, the record's date and file names are not complete, so they are
  // neither echoed nor copied.
  if (read.stage >= EventRead::Stage::read) {
    run.console.line(date_line(event));
    write_event_echo(run.debug_log, event);
    run.event_year = read.values.year;
    run.event_month = read.values.month;
    run.event_day = read.values.day;
    run.rain_conversion = read.values.rain_conversion;
    write_file_name_lines(run.debug_log, event);
    for (int number = 1; number <= event_settings::file_name_count; ++number)
      if (copied_to_table(number)) run.fln.set(number, event.file_names[static_cast<std::size_t>(number)]);
  }
  // Written only once the differences-file check has passed.
  if (read.stage >= EventRead::Stage::checked) run.debug_log.line(" Input files from event.evt");
  if (read.warning) warn(run.console, *read.warning);
  if (fault) stop(run, *fault);
  // Any other exception, such as a read error, propagates only after the echo. The settings echo
  // and the output parameter are then skipped.
  if (read_error) std::rethrow_exception(read_error);
  write_settings_echo(run.debug_log, state, run.rain_conversion);
  rain_conversion = run.rain_conversion;
}

}  // namespace vrenk
