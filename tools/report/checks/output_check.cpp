// The checklist's first line: whether the output is complete, and where the reading stopped.
#include <chrono>
#include <cmath>
#include <cstdio>

#include "checks/check_lines.hpp"
#include "checks/check_text.hpp"
#include "common/file_paths.hpp"
#include "figures/text_format.hpp"
#include "project/frame_hours.hpp"

namespace vrenk::report {

namespace {

// The last stamp is named only when some frame was read.
std::string output_frames_text(const OutputRecord& m) {
  std::string text = m.read_name + " holds " + count_of(m.frames_in_file, "frame");
  if (m.any_read) text += ", the last read stamped " + stamp_text(m.last_stamp);
  return text;
}

// The clock's position as a date and hour of that date's day: the clock's hour 24 carries
// the date of the next day ("2019-01-01, hour 24" is the last hour of 2018-12-31).
std::string clock_text(const DebugClock& clock) {
  // A date that std::chrono finds invalid is left as it is, even at hour 24.
  Date date{clock.year, clock.month, clock.day};
  if (clock.hour == 24) {
    using namespace std::chrono;
    const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                             day{static_cast<unsigned>(date.day)}};
    if (ymd.ok()) {
      const year_month_day before{sys_days{ymd} - days{1}};
      date = Date{static_cast<int>(before.year()), static_cast<std::int32_t>(static_cast<unsigned>(before.month())),
                  static_cast<std::int32_t>(static_cast<unsigned>(before.day()))};
    }
  }
  return iso_date(date) + ", hour " + std::to_string(clock.hour);
}

// The last event before `e` that wrote its output into the same file, if any.
const EventInfo* earlier_event_writing(const SeasonReport& report, const EventInfo& e) {
  // Later matches overwrite earlier ones, so the match found last among the events with a lower id
  // is returned; paths are compared in native form.
  const EventInfo* found = nullptr;
  for (const EventInfo& other : report.events)
    if (other.id < e.id && native_path(other.merged.name) == native_path(e.merged.name)) found = &other;
  return found;
}

// The output line as it is made: the line, what to do, and whether a day without its
// output has been explained by a sentence before the count of such days.
struct OutputLine {
  // Only `red` changes the state, so this line is green or red, never amber.
  CheckLine line{"output", "The output is complete", CheckState::green, {}, {}};
  std::string todo;
  bool explained_missing = false;

  // Pass false for faults that do not account for days without output, so the later count of such
  // days still gets its own advice.
  void red(const std::string& figure, const std::string& what_to_do, bool explains_missing = true) {
    worsen(line, CheckState::red);
    add(line.figure, figure);
    // An empty piece of advice is skipped by `add`, so a call can add a figure without advice.
    add_once(todo, what_to_do);
    explained_missing = explained_missing || explains_missing;
  }
};

// Where the reading stopped, as vrenk's run did.
void say_stop(OutputLine& out, const SeasonReport& report) {
  const ReadingStop& stop = report.stop;
  if (!stop.stopped) return;
  // A stop hour of 0 means the event's start; a later hour is named with its date and hour of day.
  out.red("The inputs cannot be read past event " + std::to_string(stop.event) +
              (stop.hour > 0 ? ", " + model_hour_text(report, stop.event, stop.hour) : ", its start") +
              ", where vrenk stops too: " + stop.what + ".",
          stop.missing ? "Supply the " + stop.role + " " + stop.file +
                             " (or name the right file in the event file), then run vrenk again."
                       : "Mend the " + stop.role + " " + stop.file + " at the place named, then run vrenk again.");
}

// What became of one event's output file.
void say_event_output(OutputLine& out, const SeasonReport& report, const EventInfo& e) {
  const OutputRecord& m = e.merged;
  const ReadingStop& stop = report.stop;
  const std::string at = event_prefix(report, e);
  // When the stop is already reported, only the file's frames are named and no advice is added.
  // The early return skips the file-state and age checks for partial output.
  if (m.partial) {
    out.red(at + (stop.stopped ? "" : "The run stopped: ") + output_frames_text(m) + ".",
            stop.stopped ? "" : "Run vrenk again; its console says why it stopped (a full disk, a killed job, ...).");
    if (const EventInfo* earlier = earlier_event_writing(report, e))
      add(out.line.figure, m.name + " beside it holds the output of event " + std::to_string(earlier->id) + ".");
    else if (file_exists(m.name))
      add(out.line.figure, m.name + " beside it is the output of an earlier run, not of this one.");
    return;
  }
  switch (m.state) {
    case OutputFileState::absent:
      // A missing output is expected for the stopped event and those after it, so it is only red
      // when the stop came later.
      if (stop.stopped && stop.event <= e.id) break;
      out.red(at + "The output file " + m.name + " does not exist.", "Run vrenk in the project directory.");
      break;
    case OutputFileState::not_written: {
      // vrenk opens an event's output after its inputs: the stop came first.
      std::string text = at + "vrenk stopped before it wrote this event's output " + m.name;
      if (const EventInfo* earlier = earlier_event_writing(report, e))
        text += ", which holds the output of event " + std::to_string(earlier->id) + ".";
      else if (file_exists(m.name))
        text += "; the file of that name is the output of an earlier run, not of this one.";
      else
        text += ".";
      // Adds a sentence but does not worsen the line: the stop's own sentence already makes it
      // red.
      add(out.line.figure, text);
      break;
    }
    case OutputFileState::no_header:
      out.red(at + "The output file " + m.fault + ".", "Run vrenk again.");
      break;
    case OutputFileState::bad_header:
      out.red(at + "The output's header cannot be read: " + m.fault + ".",
              "Run vrenk again to write the output afresh.");
      break;
    case OutputFileState::truncated:
      // With 40 frames read, the file ends inside frame 41.
      out.red(at + "The output file " + m.read_name + " ends inside frame " + std::to_string(m.frames_read + 1) +
                  ": the run was cut off while writing.",
              "Run vrenk again.");
      break;
    case OutputFileState::unreadable:
      out.red(at + "The output cannot be read after frame " + std::to_string(m.frames_read) + ": " + m.fault + ".",
              "Run vrenk again to write the output afresh.");
      break;
    case OutputFileState::reading:
      break;
  }
  if (!m.older_than.empty())
    out.red(at + "The output " + m.read_name + " is older than its input " + m.older_than +
                ": it was not made from the inputs as they are now.",
            "Run vrenk again.", false);
}

}  // namespace

CheckLine output_check(const SeasonReport& report, const SeasonSummary& s) {
  OutputLine out;
  const ReadingStop& stop = report.stop;
  say_stop(out, report);
  for (const EventInfo& e : report.events) say_event_output(out, report, e);
  // Output frames that match no hourly stamp read in the run are red, but they do not explain
  // missing days.
  if (s.unplaced_output_frames > 0)
    out.red(count_of(s.unplaced_output_frames, "output frame") +
                " carry no stamp of an hourly frame read in the run: the output does not come from these inputs.",
            "Run vrenk again on these inputs.", false);
  if (s.days_missing + s.days_truncated > 0) {
    const std::size_t days = s.days_missing + s.days_truncated;
    out.red(count_of(static_cast<std::int64_t>(days), "day") + " with rain to distribute " +
                (days == 1 ? "has" : "have") + " no or partial output.",
            out.explained_missing ? "" : "Run vrenk again.");
  }
  CheckLine& line = out.line;
  // Informational only: it does not worsen the line.
  if (s.days_not_read > 0)
    add(line.figure, count_of(static_cast<std::int64_t>(s.days_not_read), "day") +
                         " from the stop on are marked not_read in daily_balance.csv.");
  const auto reached = static_cast<std::int32_t>(report.events.size());
  // In a chain of 5 with 4 events read, "Event 5 was not reached"; with 3 read, "Events 4 to 5
  // were not reached".
  if (stop.stopped && reached + 1 == report.events_in_chain)
    add(line.figure, "Event " + std::to_string(report.events_in_chain) + " was not reached.");
  else if (stop.stopped && reached < report.events_in_chain)
    add(line.figure, "Events " + std::to_string(reached + 1) + " to " + std::to_string(report.events_in_chain) +
                         " were not reached.");
  bool partial = false;
  for (const EventInfo& e : report.events) partial = partial || e.merged.partial;
  // The debug clock is quoted only when a run was cut short: a partial output or a stop.
  if (report.debug_clock.found && (partial || stop.stopped))
    add(line.figure, "The model clock in debug/vrenk_debug.txt got to " + clock_text(report.debug_clock) + ".");
  if (line.state == CheckState::green) {
    std::int64_t frames = 0;
    for (const EventInfo& e : report.events) frames += e.merged.frames_read;
    // The green figure totals the frames read across every event's output.
    line.figure = count_of(frames, "output frame") + " read; every day with rain to distribute has its frames.";
  }
  line.what_to_do = out.todo;
  return line;
}

}  // namespace vrenk::report
