// The inputs' lines of the checklist: every frame read, and the hourly and daily days lined up.
#include <cmath>
#include <cstdio>

#include "checks/check_lines.hpp"
#include "checks/check_text.hpp"
#include "common/file_paths.hpp"
#include "figures/text_format.hpp"
#include "project/frame_hours.hpp"

namespace vrenk::report {

namespace {

std::string unread_text(const InputRecord& f, std::int32_t last_hour) {
  std::string text =
      std::to_string(f.unread()) + " of " + count_of(f.frames_in_file, "frame") + " of " + f.name + " not read: ";
  const std::string next = "the next, stamped " + stamp_text(f.schedule.waiting_stamp) + ", ";
  switch (f.cause) {
    case UnreadCause::hour_passed:
      // Found in the hour it is due: that hour's frame of the file was the one before it.
      if (f.schedule.due_hour == f.schedule.reached_at)
        return text + next + "was due at hour " + std::to_string(f.schedule.due_hour) +
               ", the hour in which the frame before it was read: a file gives one frame an hour (hour already "
               "passed: its frames are lost).";
      return text + next + "was due at hour " + std::to_string(f.schedule.due_hour) +
             ", which had passed when it was reached at hour " + std::to_string(f.schedule.reached_at) +
             " (hour already passed: its frames are lost).";
    case UnreadCause::repeated_stamp:
      return text + next + "repeats the stamp of the frame before it (repeated stamp: due at hour " +
             std::to_string(f.schedule.due_hour) + ", which had passed).";
    case UnreadCause::stamp_back:
      return text + next + "goes back in time from the frame before it, stamped " + stamp_text(f.last_stamp) +
             " (due at hour " + std::to_string(f.schedule.due_hour) + ", which had passed).";
    case UnreadCause::after_event:
      return text + next + "is due at hour " + std::to_string(f.schedule.due_hour) + ", after the event's last hour " +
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

// How many hours later than the day it covers a gauge day is merged (negative: earlier). A
// model day starts with the hourly frame due at the daily frame's stamp, so each gauge day
// takes the hourly frames stamped from its own stamp on; the day it covers starts at the
// hour of the hourly series' first frame. Daily frames stamped 12:00 over hourly frames
// from 01:00 are merged with 12:00 to 11:00: 11 hours later. Within half a day, a daily
// frame covers the day nearest its stamp (20:00 the evening before: 5 hours earlier);
// beyond that, the two files are taken to begin with the same day, so daily frames that
// begin on the day before the hourly ones are merged a day earlier than the days they
// cover. A daily file that holds a day more at its start reads the same way: its first
// day has no hourly frames of its own either.
std::int64_t day_shift(const FileTally& hourly, const FileTally& daily) {
  return project::stamp_hours(daily.first_stamp) - project::stamp_hours(hourly.first_stamp);
}

// "1 hour", "2 days", "1 day and 5 hours": the size of a shift.
std::string shift_size(std::int64_t shift) {
  const std::int64_t hours = std::abs(shift);
  std::string text;
  if (hours >= 24) text = count_of(hours / 24, "day");
  if (hours % 24 != 0) text += (text.empty() ? "" : " and ") + count_of(hours % 24, "hour");
  return text;
}

// The first stamps of the two files, by their hours or, when they differ by a day or
// more, by their dates: "01:00 here, not 12:00".
std::string first_stamps(const FileTally& hourly, const FileTally& daily) {
  if (std::abs(day_shift(hourly, daily)) <= 12)
    return hour_text(hourly.first_stamp.hour) + " here, not " + hour_text(daily.first_stamp.hour);
  return stamp_text(hourly.first_stamp) + " for the first here, not " + stamp_text(daily.first_stamp);
}

}  // namespace

CheckLine frames_read_check(const SeasonReport& report, const SeasonSummary&) {
  CheckLine line{"frames_read", "Every input frame was read", CheckState::green, {}, {}};
  std::string todo;
  std::int64_t hourly = 0, daily = 0;
  for (const EventInfo& e : report.events) {
    hourly += e.hourly.frames_read;
    daily += e.daily.frames_read;
    for (const InputRecord* f : {&e.hourly, &e.daily}) {
      if (f->unread() <= 0) continue;
      const bool harmless = f->cause == UnreadCause::after_event || f->cause == UnreadCause::not_reached;
      worsen(line, harmless ? CheckState::amber : CheckState::red);
      add(line.figure, event_prefix(report, e) + unread_text(*f, e.last_hour));
      switch (f->cause) {
        case UnreadCause::hour_passed:
          if (f == &e.hourly && e.daily.any_read && e.hourly.any_read && day_shift(e.hourly, e.daily) != 0)
            add_once(todo, "Stamp each daily frame with the stamp of the first hourly frame of the day it covers (" +
                               first_stamps(e.hourly, e.daily) +
                               "), as \"Getting your data through\" in the README explains.");
          else
            add_once(todo,
                     "Stamp the hourly frames one hour apart and the daily frames 24 hours apart, the first daily "
                     "frame like the first hourly frame of its day (\"Getting your data through\" in the README).");
          break;
        case UnreadCause::repeated_stamp:
          add_once(todo, "Remove the frame of " + f->name + " that repeats the stamp " +
                             stamp_text(f->schedule.waiting_stamp) + ", or give it its own hour.");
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
  if (line.state == CheckState::green)
    line.figure = "All " + count_of(hourly, "hourly frame") + " and " + count_of(daily, "daily frame") + " read.";
  line.what_to_do = todo;
  return line;
}

CheckLine days_line_up_check(const SeasonReport& report, const SeasonSummary&) {
  CheckLine line{"days_line_up", "The hourly and daily days line up", CheckState::green, {}, {}};
  std::string todo;
  std::string green;
  for (const EventInfo& e : report.events) {
    const std::string at = event_prefix(report, e);
    const ReadingStop& stop = report.stop;
    if (stop.stopped && stop.event == e.id && stop.hour == 0) {
      // The event's files could not be opened: none of its frames was read, whichever file
      // is at fault.
      worsen(line, CheckState::amber);
      add(line.figure, at + "Not checked: the reading stopped at the start of the event, at the " + stop.role + " " +
                           stop.file + ".");
      add_once(todo, "Get both inputs read first (the first line).");
      continue;
    }
    if (!e.hourly.any_read || !e.daily.any_read) {
      worsen(line, CheckState::amber);
      add(line.figure, at + "Not checked: no " +
                           (e.hourly.any_read  ? "daily frame was read."
                            : e.daily.any_read ? "hourly frame was read."
                                               : "hourly and no daily frame was read."));
      add_once(todo, "Get both inputs read first (the first line).");
      continue;
    }
    const std::int64_t shift = day_shift(e.hourly, e.daily);
    const std::string hourly_hour = hour_text(e.hourly.first_stamp.hour);
    const std::string daily_hour = hour_text(e.daily.first_stamp.hour);
    if (shift != 0) {
      worsen(line, CheckState::red);
      const std::string merged = ": each gauge day is merged with hourly frames " + shift_size(shift) +
                                 (shift < 0 ? " earlier" : " later") + " than the day it covers.";
      if (std::abs(shift) <= 12) {
        add(line.figure,
            at + "The hourly frames start at " + hourly_hour + ", the daily frames are stamped " + daily_hour + merged);
        add_once(todo, "Stamp each daily frame with the stamp of the first hourly frame of the day it covers (" +
                           hourly_hour + " here).");
      } else {
        add(line.figure, at + "The hourly frames start at " + stamp_text(e.hourly.first_stamp) +
                             ", the daily frames at " + stamp_text(e.daily.first_stamp) + merged);
        // The stamps cannot tell daily frames stamped days early from a daily file that
        // begins with days more: both fit, and both are faults; the page names both.
        if (shift <= -24 && shift % 24 == 0)
          add(line.figure, "That is if the two files begin with the same day; if the daily file begins with " +
                               count_of(-shift / 24, "day") +
                               " more instead, the days from the hourly file's first on line up by their stamps, "
                               "but the first hourly frame (due at hour 1 whatever its stamp) is merged with the "
                               "daily file's first day.");
        add_once(todo, "Stamp each daily frame with the stamp of the first hourly frame of the day it covers (" +
                           stamp_text(e.hourly.first_stamp) +
                           " for the first here); leave out daily frames of days before the hourly file's first.");
      }
    } else {
      add(green, at + "Hourly frames from " + hourly_hour + ", daily frames stamped " + daily_hour + ".");
    }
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

}  // namespace vrenk::report
