/*
 * Builds the nine lines of the season report's checklist from a SeasonReport and its
 * SeasonSummary; each line is a CheckLine with an id, a title, a state, a figure and advice. Every
 * builder starts its line green and raises the state only through worsen. add and add_once join
 * sentences into the figure and the advice, and add_once drops advice that another file or event
 * has already produced. make_checklist calls the builders in the same order as checklist_ids lists
 * their ids, and overall_state takes the most severe state over the lines. The advice in later
 * lines refers to earlier ones ("the first line", "the line above"), so that order is part of what
 * the report says.
 */
#include "checklist.hpp"

#include <cmath>
#include <cstdio>

#include "common/file_paths.hpp"
#include "gridio/frame_hours.hpp"
#include "text_format.hpp"

namespace vrenk::report {

namespace {

// Amounts are printed with two decimals and a unit, the precision the output's own two decimals
// allow.
std::string mm(double value) { return rounded(value, 2) + " mm"; }

// Formats a stamp's hour of day as a clock time: hour 1 gives "01:00" and hour 12 gives "12:00".
// The 16-byte buffer is ample for any int that snprintf could print here.
std::string hour_text(std::int32_t hour) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:00", static_cast<int>(hour));
  return text;
}

// Raises the line's state and never lowers it. Once a line is at the higher of two states, a later
// call with the lower one leaves it there, so builders can report findings in any order. The
// comparison uses the enum's underlying values as the order of severity.
void worsen(CheckLine& line, CheckState state) {
  if (static_cast<int>(state) > static_cast<int>(line.state)) line.state = state;
}

// Sentences joined by blanks.
void add(std::string& text, const std::string& sentence) {
  // An empty sentence adds nothing, not even a blank. This lets callers pass conditional text
  // without testing for it first.
  if (sentence.empty()) return;
  if (!text.empty()) text += ' ';
  text += sentence;
}

// The same, for advice: what both files or several events need is said once.
void add_once(std::string& text, const std::string& sentence) {
  // The test is a substring search. A sentence that already appears inside a longer piece of
  // advice is not added again either.
  if (text.find(sentence) == std::string::npos) add(text, sentence);
}

// Figures get a prefix such as "Event 2: " only when the chain has more than one event. With a
// single event the sentences stand without it.
std::string event_prefix(const SeasonReport& report, const EventInfo& e) {
  return report.events_in_chain > 1 ? "Event " + std::to_string(e.id) + ": " : std::string();
}

// The date and hour of day of an event's hour, from the day rows.
std::string model_hour_text(const SeasonReport& report, std::int32_t event, std::int32_t hour) {
  for (const EventInfo& e : report.events) {
    if (e.id != event || hour < 1) continue;
    const std::size_t index = e.first_day + static_cast<std::size_t>((hour - 1) / 24);
    if (index >= report.days.size()) break;
    const std::int32_t slot = (hour - 1) % 24 + 1;
    return "hour " + std::to_string(hour) + " (" + iso_date(report.days[index].date) + ", hour " +
           std::to_string(slot) + " of the day)";
  }
  return "hour " + std::to_string(hour);
}

// The stamp is added only when a frame was read, because last_stamp means nothing otherwise.
std::string output_frames_text(const OutputTally& m) {
  std::string text = m.read_name + " holds " + count_of(m.frames_in_file, "frame");
  if (m.any_read) text += ", the last read stamped " + stamp_text(m.last_stamp);
  return text;
}

// explained_missing records whether an earlier finding already accounts for missing output. The
// summary's missing days then do not add a second, vaguer "run again". A partial output or a
// reading stop makes the line red regardless of what follows.
CheckLine output_line(const SeasonReport& report, const SeasonSummary& s) {
  CheckLine line{"output", "The output is complete", CheckState::green, {}, {}};
  std::string todo;
  const ReadingStop& stop = report.stop;
  bool explained_missing = false;
  // A stop in the inputs comes first because it explains most other findings. An hour of 0 means
  // the stop happened at the event's start, before any hour was read.
  if (stop.stopped) {
    worsen(line, CheckState::red);
    add(line.figure, "The inputs cannot be read past event " + std::to_string(stop.event) +
                         (stop.hour > 0 ? ", " + model_hour_text(report, stop.event, stop.hour) : ", its start") +
                         ", where vrenk stops too: " + stop.what + ".");
    add_once(todo, "Mend the " + stop.role + " " + stop.file + " at the place named, then run vrenk again.");
    explained_missing = true;
  }
  for (const EventInfo& e : report.events) {
    const OutputTally& m = e.merged;
    const std::string at = event_prefix(report, e);
    // A partial output is reported with its frame count, and the loop then skips the file-state
    // switch and the age check for this event. When the inputs also stopped, the stop already
    // gives the reason, so no "run again" advice is added here.
    if (m.partial) {
      worsen(line, CheckState::red);
      if (!stop.stopped) {
        add(line.figure, at + "The run stopped: " + output_frames_text(m) + ".");
        add_once(todo, "Run vrenk again; its console says why it stopped (a full disk, a killed job, ...).");
      } else {
        add(line.figure, at + output_frames_text(m) + ".");
      }
      // The file under m.name is left from an earlier run. This run's partial output was read
      // under read_name, so the two names differ in this case.
      if (file_exists(m.name))
        add(line.figure, m.name + " beside it is the output of an earlier run, not of this one.");
      explained_missing = true;
      continue;
    }
    switch (m.state) {
      case OutputFileState::absent:
        // A missing output of an event at or after the stop is expected, because output was never
        // to be written past it. Such an event adds nothing here.
        if (stop.stopped && stop.event <= e.id) break;
        worsen(line, CheckState::red);
        add(line.figure, at + "The output file " + m.name + " does not exist.");
        add_once(todo, "Run vrenk in the project directory.");
        explained_missing = true;
        break;
      case OutputFileState::no_header:
        worsen(line, CheckState::red);
        add(line.figure, at + "The output file " + m.read_name + " ends inside its header.");
        add_once(todo, "Run vrenk again.");
        explained_missing = true;
        break;
      case OutputFileState::truncated:
        worsen(line, CheckState::red);
        // frames_read counts complete frames, so the frame that breaks off is the next one: after
        // 12 frames read, the text names frame 13.
        add(line.figure, at + "The output file " + m.read_name + " ends inside frame " +
                             std::to_string(m.frames_read + 1) + ": the run was cut off while writing.");
        add_once(todo, "Run vrenk again.");
        explained_missing = true;
        break;
      case OutputFileState::unreadable:
        worsen(line, CheckState::red);
        add(line.figure,
            at + "The output cannot be read after frame " + std::to_string(m.frames_read) + ": " + m.fault + ".");
        add_once(todo, "The output was damaged after vrenk wrote it: run vrenk again.");
        explained_missing = true;
        break;
      case OutputFileState::reading:
        break;
    }
    // older_than holds the name of an input newer than the output, or is empty. Its check runs for
    // every non-partial state, so a truncated but stale output gets both sentences.
    if (!m.older_than.empty()) {
      worsen(line, CheckState::red);
      add(line.figure, at + "The output " + m.read_name + " is older than its input " + m.older_than +
                           ": it was not made from the inputs as they are now.");
      add_once(todo, "Run vrenk again.");
    }
  }
  // Output frames whose stamp matches no hourly frame read in the run mean the output came from
  // other inputs. These cannot be explained by a stop, so their advice is always added.
  if (s.unplaced_output_frames > 0) {
    worsen(line, CheckState::red);
    add(line.figure, count_of(s.unplaced_output_frames, "output frame") +
                         " carry no stamp of an hourly frame read in the run: the output does not come from these "
                         "inputs.");
    add_once(todo, "Run vrenk again on these inputs.");
  }
  // Missing and truncated days are summed. The verb follows that total: 1 gives "has", 2 or more
  // give "have".
  if (s.days_missing + s.days_truncated > 0) {
    worsen(line, CheckState::red);
    add(line.figure, count_of(static_cast<std::int64_t>(s.days_missing + s.days_truncated), "day") +
                         " with rain to distribute " + (s.days_missing + s.days_truncated == 1 ? "has" : "have") +
                         " no or partial output.");
    if (!explained_missing) add_once(todo, "Run vrenk again.");
  }
  if (s.days_not_read > 0)
    add(line.figure, count_of(static_cast<std::int64_t>(s.days_not_read), "day") +
                         " from the stop on are marked not_read in daily_balance.csv.");
  // Events after the last one listed were never opened. For example, with 2 events listed in a
  // chain of 4, the text reads "Events 3 to 4 were not reached".
  if (stop.stopped && static_cast<std::int32_t>(report.events.size()) < report.events_in_chain)
    add(line.figure, "Events " + std::to_string(report.events.size() + 1) + " to " +
                         std::to_string(report.events_in_chain) + " were not reached.");
  bool partial = false;
  for (const EventInfo& e : report.events) partial = partial || e.merged.partial;
  // The debug clock shows how far the model itself got. It is reported only when something stopped
  // early and it can add a fact.
  if (report.debug_clock.found && (partial || stop.stopped))
    add(line.figure, "The model clock in debug/vrenk_debug.txt got to " +
                         iso_date(Date{report.debug_clock.year, report.debug_clock.month, report.debug_clock.day}) +
                         ", hour " + std::to_string(report.debug_clock.hour) + ".");
  // A green line replaces any figure text with the frame total. Nothing has been added to the
  // figure on the green path anyway.
  if (line.state == CheckState::green) {
    std::int64_t frames = 0;
    for (const EventInfo& e : report.events) frames += e.merged.frames_read;
    line.figure = count_of(frames, "output frame") + " read; every day with rain to distribute has its frames.";
  }
  line.what_to_do = todo;
  return line;
}

// Every cause returns its own sentence after the shared count. UnreadCause::none falls through to
// the count alone.
std::string unread_text(const FileTally& f, std::int32_t last_hour) {
  std::string text =
      std::to_string(f.unread()) + " of " + count_of(f.frames_in_file, "frame") + " of " + f.name + " not read: ";
  const std::string next = "the next, stamped " + stamp_text(f.waiting_stamp) + ", ";
  // For each cause, due_hour is the event hour the waiting frame's stamp maps to, and reached_at
  // is the hour in which reading came to it.
  switch (f.cause) {
    case UnreadCause::hour_passed:
      // Found in the hour it is due: that hour's frame of the file was the one before it.
      if (f.due_hour == f.reached_at)
        return text + next + "was due at hour " + std::to_string(f.due_hour) +
               ", the hour in which the frame before it was read: a file gives one frame an hour (hour already "
               "passed: its frames are lost).";
      return text + next + "was due at hour " + std::to_string(f.due_hour) +
             ", which had passed when it was reached at hour " + std::to_string(f.reached_at) +
             " (hour already passed: its frames are lost).";
    case UnreadCause::repeated_stamp:
      return text + next + "repeats the stamp of the frame before it (repeated stamp: due at hour " +
             std::to_string(f.due_hour) + ", which had passed).";
    case UnreadCause::stamp_back:
      return text + next + "goes back in time from the frame before it, stamped " + stamp_text(f.last_stamp) +
             " (due at hour " + std::to_string(f.due_hour) + ", which had passed).";
    // last_hour comes from the caller, because the frame's tally does not hold the event's length.
    case UnreadCause::after_event:
      return text + next + "is due at hour " + std::to_string(f.due_hour) + ", after the event's last hour " +
             std::to_string(last_hour) + ".";
    case UnreadCause::file_ended:
      return text + "the file ended before its count was reached.";
    case UnreadCause::not_reached:
      return text + "the run stopped before they were due.";
    case UnreadCause::none:
      break;
  }
  return text;
}

// How many hours later than the day it covers a gauge day is merged, -11 to 12 (negative:
// earlier). A model day starts with the hourly frame due at the daily frame's stamp, so
// each gauge day takes the hourly frames stamped from its own stamp's hour on; the day it
// covers starts at the hour of the hourly series' first frame. Daily frames stamped 12:00
// over hourly frames from 01:00 are merged with 12:00 to 11:00: 11 hours later.
std::int32_t day_shift(const FileTally& hourly, const FileTally& daily) {
  // The stamps are turned into absolute hours so that frames on different dates compare, and only
  // the remainder modulo 24 is kept. In C++ that remainder takes the sign of the dividend, hence
  // the fix-up. For example, daily 00:00 over hourly from 01:00 gives -1, then 23, then -1: an
  // hour earlier. Folding above 12 maps shifts to -11..12.
  const auto hours = [](const FrameStamp& t) { return 24 * julian_day(t.year, t.month, t.day) + t.hour; };
  std::int64_t shift = (hours(daily.first_stamp) - hours(hourly.first_stamp)) % 24;
  if (shift < 0) shift += 24;
  if (shift > 12) shift -= 24;
  return static_cast<std::int32_t>(shift);
}

// The two files' frame counts are summed over all events even when a later file fails. The green
// figure therefore covers the whole chain.
CheckLine frames_line(const SeasonReport& report) {
  CheckLine line{"frames_read", "Every input frame was read", CheckState::green, {}, {}};
  std::string todo;
  std::int64_t hourly = 0, daily = 0;
  for (const EventInfo& e : report.events) {
    hourly += e.hourly.frames_read;
    daily += e.daily.frames_read;
    for (const FileTally* f : {&e.hourly, &e.daily}) {
      if (f->unread() <= 0) continue;
      // Frames past the event's end or beyond a stop are reported amber, because they follow from
      // how the event is set up or from the stop. Every other cause loses data and makes the line
      // red.
      const bool harmless = f->cause == UnreadCause::after_event || f->cause == UnreadCause::not_reached;
      worsen(line, harmless ? CheckState::amber : CheckState::red);
      add(line.figure, event_prefix(report, e) + unread_text(*f, e.last_hour));
      switch (f->cause) {
        case UnreadCause::hour_passed:
          // Frames passing their hour usually come from daily frames stamped at another hour than
          // the hourly series starts. When both files were read and their first stamps disagree,
          // the advice names the two hours. Otherwise it falls back to the general stamping rule.
          if (f == &e.hourly && e.daily.any_read && e.hourly.any_read && day_shift(e.hourly, e.daily) != 0)
            add_once(todo, "Stamp each daily frame with the stamp of the first hourly frame of the day it covers (" +
                               hour_text(e.hourly.first_stamp.hour) + " here, not " +
                               hour_text(e.daily.first_stamp.hour) +
                               "), as \"Getting your data through\" in the README explains.");
          else
            add_once(todo,
                     "Stamp the hourly frames one hour apart and the daily frames 24 hours apart, the first daily "
                     "frame like the first hourly frame of its day (\"Getting your data through\" in the README).");
          break;
        case UnreadCause::repeated_stamp:
          add_once(todo, "Remove the frame of " + f->name + " that repeats the stamp " + stamp_text(f->waiting_stamp) +
                             ", or give it its own hour.");
          break;
        case UnreadCause::stamp_back:
          add_once(todo, "Put the frames of " + f->name + " in the order of their stamps.");
          break;
        case UnreadCause::file_ended:
          add_once(todo, "Start every :Frame line of " + f->name +
                             " in column 1: a :Frame line indented by blanks is counted but not read.");
          break;
        case UnreadCause::after_event:
          add_once(todo,
                   "Harmless when intended; to merge the later frames, chain an event that starts after this one "
                   "(see the README).");
          break;
        case UnreadCause::not_reached:
          add_once(todo, "They follow from the stop: see the first line.");
          break;
        case UnreadCause::none:
          break;
      }
    }
  }
  // The green figure's totals include every event's frames. On the other paths it is never built.
  if (line.state == CheckState::green)
    line.figure = "All " + count_of(hourly, "hourly frame") + " and " + count_of(daily, "daily frame") + " read.";
  line.what_to_do = todo;
  return line;
}

// The sentences of events that line up are gathered in green and shown only if no event raised the
// line. Once any event fails, the passing events' sentences are dropped.
CheckLine line_up_line(const SeasonReport& report) {
  CheckLine line{"days_line_up", "The hourly and daily days line up", CheckState::green, {}, {}};
  std::string todo;
  std::string green;
  for (const EventInfo& e : report.events) {
    const std::string at = event_prefix(report, e);
    const ReadingStop& stop = report.stop;
    // A stop at hour 0 of this event means neither file was read. The line says so instead of
    // reporting "no frame read" for whichever file happens to be unread.
    if (stop.stopped && stop.event == e.id && stop.hour == 0) {
      // The event's files could not be opened: none of its frames was read, whichever file
      // is at fault.
      worsen(line, CheckState::amber);
      add(line.figure, at + "Not checked: the reading stopped at the start of the event, at the " + stop.role + " " +
                           stop.file + ".");
      add_once(todo, "Get both inputs read first (the first line).");
      continue;
    }
    // The shift needs a first stamp from both files. With one or both unread, the line is amber
    // and names which file is missing.
    if (!e.hourly.any_read || !e.daily.any_read) {
      worsen(line, CheckState::amber);
      add(line.figure, at + "Not checked: no " +
                           (e.hourly.any_read  ? "daily frame was read."
                            : e.daily.any_read ? "hourly frame was read."
                                               : "hourly and no daily frame was read."));
      add_once(todo, "Get both inputs read first (the first line).");
      continue;
    }
    const std::int32_t shift = day_shift(e.hourly, e.daily);
    const std::string hourly_hour = hour_text(e.hourly.first_stamp.hour);
    const std::string daily_hour = hour_text(e.daily.first_stamp.hour);
    if (shift != 0) {
      worsen(line, CheckState::red);
      add(line.figure, at + "The hourly frames start at " + hourly_hour + ", the daily frames are stamped " +
                           daily_hour + ": each gauge day is merged with hourly frames " +
                           count_of(std::abs(shift), "hour") + (shift < 0 ? " earlier" : " later") +
                           " than the day it covers.");
      add_once(todo, "Stamp each daily frame with the stamp of the first hourly frame of the day it covers (" +
                         hourly_hour + " here).");
    } else {
      add(green, at + "Hourly frames from " + hourly_hour + ", daily frames stamped " + daily_hour + ".");
    }
    // Each daily frame must be stamped at the same hour of the day as the first. Frames counted
    // here would be merged with the wrong hourly frames even when the first stamp lines up.
    if (e.daily.stamp_hour_changes > 0) {
      worsen(line, CheckState::red);
      add(line.figure, at + count_of(e.daily.stamp_hour_changes, "daily frame") + " of " + e.daily.name +
                           " are stamped at another hour of the day than its first (" + daily_hour + ").");
      add_once(todo, "Stamp every daily frame at the same hour of the day.");
    }
  }
  if (line.state == CheckState::green) line.figure = green;
  line.what_to_do = todo;
  return line;
}

std::string value_text(float value) {
  // NaN is named explicitly. The printing of other values is left to exact_number.
  if (std::isnan(value)) return "NaN";
  return exact_number(value);
}

// The daily file is tallied before the hourly one, which sets the order of the sentences. Any
// negative value makes the line red, and the advice depends on whether any of them were
// missing-value codes.
CheckLine negative_line(const SeasonReport& report) {
  CheckLine line{"negative_values", "No negative or missing-code value in the inputs", CheckState::green, {}, {}};
  std::int64_t frames = 0;
  bool codes = false;
  for (const EventInfo& e : report.events)
    for (const FileTally* f : {&e.daily, &e.hourly}) {
      frames += f->frames_read;
      const NegativeValues& n = f->negative;
      if (n.count == 0) continue;
      worsen(line, CheckState::red);
      codes = codes || n.missing_codes > 0;
      std::string text = event_prefix(report, e) + f->name + ": " + count_of(n.count, "value") + " below 0";
      // With all negatives being codes, the count decides between singular and plural. With only
      // some being codes, the text gives how many of them are.
      if (n.missing_codes == n.count)
        text += n.count == 1 ? " (a missing-value code)" : " (missing-value codes)";
      else if (n.missing_codes > 0)
        text += " (" + std::to_string(n.missing_codes) + " of them missing-value codes)";
      text += ", the smallest " + value_text(n.smallest) + "; the first, " + value_text(n.first_value) + ", in frame " +
              std::to_string(n.first_frame) + " (" + stamp_text(n.first_stamp) + "), row " +
              std::to_string(n.first_row) + ", column " + std::to_string(n.first_col) + ".";
      add(line.figure, text);
    }
  if (line.state == CheckState::green) {
    line.figure = "No value below 0 in the " + count_of(frames, "input frame") + " read.";
  } else {
    line.what_to_do = codes ? "Replace the missing-value codes before the merge (by 0, or by values filled in from "
                              "neighbouring gauges): vrenk takes -999 as a value like any other, so a daily -999 "
                              "under hourly rain makes the merged hours negative."
                            : "Find out where the negative values come from (a conversion or an interpolation) and "
                              "correct the inputs: the merge scales them like rain.";
  }
  return line;
}

CheckLine removed_line(const SeasonReport& report, const SeasonSummary& s) {
  CheckLine line{"hourly_rain_removed", "No hourly rain removed", CheckState::green, {}, {}};
  const double cells = static_cast<double>(report.cell_count());
  const auto mean = [&](double sum) { return cells > 0 ? sum / cells : 0; };
  // The test is written as !(x > 0) so that zero and NaN both end here with a green line.
  if (!(s.removed > 0)) {
    line.figure = "The merge scaled no hourly rain to 0.";
    return line;
  }
  // Rain removed on days without a daily frame, or more than 5 % of the hourly rain removed, makes
  // the line red. For example, 3 % removed with every daily frame present stays amber.
  worsen(line, s.removed_without_daily > 0 || s.removed_share() > 0.05 ? CheckState::red : CheckState::amber);
  line.figure =
      mm(mean(s.removed)) + " (grid mean, " + percent_text(s.removed_share()) + " of the hourly rain) scaled to 0:";
  std::string parts;
  if (s.removed_without_daily > 0)
    parts += " " + mm(mean(s.removed_without_daily)) + " on " +
             count_of(static_cast<std::int64_t>(s.days_removed_without_daily), "day") + " without a daily frame";
  // The separator depends on whether the days-without-daily part came first. With it, the parts
  // are joined by "; ". Without it, this part starts after the colon's blank.
  if (s.removed_daily_zero > 0)
    parts += std::string(parts.empty() ? " " : "; ") + mm(mean(s.removed_daily_zero)) + " in " +
             count_of(s.cell_days_removed_daily_zero, "cell-day") + " whose daily value is 0, on " +
             count_of(static_cast<std::int64_t>(s.days_removed_daily_zero), "day");
  line.figure += parts + ".";
  std::string todo;
  if (s.removed_without_daily > 0)
    add_once(todo, "Supply the missing daily frames, or end the event before the days without one.");
  if (s.removed_daily_zero > 0)
    add_once(todo,
             "Check that the gauge analysis covers the cells with a daily 0 under hourly rain (a 0 may stand for "
             "no data).");
  line.what_to_do = todo;
  return line;
}

CheckLine undistributed_line(const SeasonReport& report, const SeasonSummary& s) {
  CheckLine line{"undistributed", "Little daily rain left undistributed (1 % at most)", CheckState::green, {}, {}};
  const double cells = static_cast<double>(report.cell_count());
  const double mean = cells > 0 ? s.undistributed / cells : 0;
  std::int64_t cell_days = 0;
  for (const DayRecord& d : report.days) cell_days += d.undistributed_cells;
  const double share = s.share();
  // Zero or NaN undistributed rain ends here green, without a share to print.
  if (!(s.undistributed > 0)) {
    line.figure = "Every daily amount had hourly rain to be spread over.";
    return line;
  }
  // The share sets the state: above 5 % red, above 1 % amber, otherwise green. At 0.5 % the figure
  // still reports the amount, but no advice is given.
  worsen(line, share > 0.05 ? CheckState::red : share > 0.01 ? CheckState::amber : CheckState::green);
  line.figure = mm(mean) + " (grid mean, " + percent_text(share) + " of the daily rain) in " +
                count_of(cell_days, "cell-day") + " without hourly rain; the merge keeps the hourly 0 there.";
  bool frames_lost = false;
  // Only hourly frames lost for a reason other than the event's end or a stop can explain missing
  // hourly rain. Those two causes do not count here.
  for (const EventInfo& e : report.events)
    frames_lost = frames_lost || (e.hourly.unread() > 0 && e.hourly.cause != UnreadCause::after_event &&
                                  e.hourly.cause != UnreadCause::not_reached);
  if (frames_lost) line.figure += " Hourly frames that were not read count as no rain (see above).";
  if (line.state != CheckState::green)
    line.what_to_do = frames_lost ? "Get every hourly frame read first (the line above)."
                                  : "Look at the worst days below: gauge rain that the hourly input missed (its "
                                    "coverage, a gap in its series) is not in the output.";
  return line;
}

CheckLine ratio_line(const SeasonSummary& s) {
  CheckLine line{"ratios", "Daily/hourly ratios within 0.2 to 2.0", CheckState::green, {}, {}};
  // With no cell-day holding both rains there is no ratio to judge, so the line stays green.
  if (s.ratio_cell_days == 0) {
    line.figure = "No cell-day had both daily and hourly rain.";
    return line;
  }
  const double days = static_cast<double>(s.ratio_cell_days);
  line.figure = std::to_string(s.outside_05_15) + " of " + count_of(s.ratio_cell_days, "cell-day") + " (" +
                percent_text(static_cast<double>(s.outside_05_15) / days) + ") outside 0.5 to 1.5, " +
                std::to_string(s.outside_02_20) + " (" + percent_text(static_cast<double>(s.outside_02_20) / days) +
                ") outside 0.2 to 2.0.";
  // A share outside 0.2 to 2.0 above 5 % makes the line red, and any at all makes it amber. For
  // example, 60 of 1000 cell-days (6 %) give red, while 10 (1 %) give amber.
  const double wide_share = static_cast<double>(s.outside_02_20) / days;
  if (wide_share > 0.05)
    worsen(line, CheckState::red);
  else if (s.outside_02_20 > 0)
    worsen(line, CheckState::amber);
  if (line.state != CheckState::green)
    line.what_to_do =
        "Review the days with the most cells outside 0.2 to 2.0 (below): radar bias reviews reject "
        "such ratios; the hourly input may miss rain or hold clutter there.";
  return line;
}

CheckLine asterisks_line(const SeasonReport& report) {
  CheckLine line{"asterisks", "No output value written as asterisks", CheckState::green, {}, {}};
  // Each event adds a sentence that locates the first value written as asterisks. The asterisks
  // are counted per output file.
  for (const EventInfo& e : report.events) {
    const OutputTally& m = e.merged;
    if (m.asterisks == 0) continue;
    worsen(line, CheckState::red);
    add(line.figure, event_prefix(report, e) + count_of(m.asterisks, "value") + " of " + m.read_name +
                         " written as asterisks; the first in frame " + std::to_string(m.asterisk_frame) + " (" +
                         stamp_text(m.asterisk_stamp) + "), row " + std::to_string(m.asterisk_row) + ", column " +
                         std::to_string(m.asterisk_col) + ".");
  }
  if (line.state == CheckState::green) {
    line.figure = "Every output value read fits its field.";
  } else {
    line.what_to_do =
        "Values from 1000 up and from -100 down do not fit the output's 6 columns: check the inputs' "
        "units, the :rainconvfactor and missing-value codes. Neither the model nor vrenk can read "
        "such a file.";
  }
  return line;
}

CheckLine sums_line(const SeasonReport& report, const SeasonSummary& s) {
  CheckLine line{"day_sums", "Every output day sums to its daily value", CheckState::green, {}, {}};
  // With no day checked, the line is green only when no day was missing, truncated or unread. That
  // means there was nothing to write. Otherwise output existed in principle but none could be
  // read, so the line is amber.
  if (s.days_sums_checked == 0) {
    if (s.days_missing + s.days_truncated + s.days_not_read == 0) {
      line.figure = "No day had rain to distribute: vrenk wrote no output frame.";
      return line;
    }
    line.state = CheckState::amber;
    line.figure = "Not checked: no day of output was read.";
    line.what_to_do = "Get a complete output first (the first line).";
    return line;
  }
  // The date is added only for a positive difference. max_difference_day is used as an index into
  // the day rows only in that case.
  const std::string worst = rounded(s.max_difference, 3) + " mm" +
                            (s.max_difference > 0 ? " (" + iso_date(report.days[s.max_difference_day].date) + ")" : "");
  if (s.days_sums_differ > 0) {
    line.state = CheckState::red;
    line.figure = count_of(static_cast<std::int64_t>(s.days_sums_differ), "day") +
                  " differ by more than the rounding of the output's two decimals (0.005 mm per frame written that "
                  "day), the most by " +
                  worst + ".";
    line.what_to_do = "The output was not made from these inputs, or was changed afterwards: run vrenk again.";
  } else {
    line.figure = "Largest difference " + worst +
                  ", within the rounding of the output's two decimals (up to 0.005 mm per frame written that day).";
  }
  return line;
}

}  // namespace

// A value outside the three enumerators reports "red", the most severe name.
const char* state_name(CheckState state) {
  switch (state) {
    case CheckState::green:
      return "green";
    case CheckState::amber:
      return "amber";
    case CheckState::red:
      return "red";
  }
  return "red";
}

// Returns the most severe state of the lines, and green for an empty list.
CheckState overall_state(const std::vector<CheckLine>& lines) {
  CheckState state = CheckState::green;
  for (const CheckLine& l : lines)
    if (static_cast<int>(l.state) > static_cast<int>(state)) state = l.state;
  return state;
}

// The ids are listed in the order make_checklist builds the lines, and each matches the id its
// builder sets.
const std::vector<const char*>& checklist_ids() {
  static const std::vector<const char*> ids = {"output",          "frames_read",         "days_line_up",
                                               "negative_values", "hourly_rain_removed", "undistributed",
                                               "ratios",          "asterisks",           "day_sums"};
  return ids;
}

// The builders only read report and summary, so the order of the list is set by this initializer
// alone.
std::vector<CheckLine> make_checklist(const SeasonReport& report, const SeasonSummary& summary) {
  return {output_line(report, summary), frames_line(report),           line_up_line(report),
          negative_line(report),        removed_line(report, summary), undistributed_line(report, summary),
          ratio_line(summary),          asterisks_line(report),        sums_line(report, summary)};
}

}  // namespace vrenk::report
