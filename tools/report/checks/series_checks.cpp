// The inputs' series against the run: 24 hourly frames on every day, the inputs on the pdl
// grid, and frames stamped within the event's period.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "checks/check_lines.hpp"
#include "checks/check_text.hpp"
#include "common/frame_stamp.hpp"
#include "figures/text_format.hpp"
#include "project/frame_hours.hpp"

namespace vrenk::report {

namespace {

// Whether the hourly frames of an event stopped being read for a fault of their stamps or
// the file's: the days from the hour the next one was reached on lack frames for that
// reason, which the "every input frame was read" line tells.
bool frames_lost(const InputRecord& f) {
  return f.unread() > 0 && (f.cause == UnreadCause::hour_passed || f.cause == UnreadCause::repeated_stamp ||
                            f.cause == UnreadCause::stamp_back);
}

// The days of an event with fewer than 24 hourly frames, between its first and last day
// with one, where the frames were counted.
struct ShortDays {
  std::size_t counted = 0;  // days from the first to the last with an hourly frame
  std::size_t with_24 = 0;
  std::size_t inside = 0;  // days with a gap between two frames of the file
  std::size_t first_inside = 0;
  std::size_t at_start = 0, at_end = 0;  // the first or last day, its frames without a gap
  std::size_t start_day = 0, end_day = 0;
  bool lost_after = false;  // frames lost from some day on: those days not counted
  std::size_t lost_day = 0;
};

ShortDays short_days(const SeasonReport& report, const EventInfo& e) {
  ShortDays s;
  std::size_t end = e.first_day + e.day_count;
  if (frames_lost(e.hourly)) {
    const std::int64_t reached = std::max<std::int64_t>(e.hourly.schedule.reached_at, 1);
    const std::size_t day = e.first_day + static_cast<std::size_t>((reached - 1) / 24);
    if (day < end) {
      s.lost_after = true;
      s.lost_day = day;
      end = day;
    }
  }
  // The days with figures (up to a stop), from the first to the last with an hourly frame.
  std::optional<std::size_t> first;
  std::size_t last = 0;
  for (std::size_t d = e.first_day; d < end && report.days[d].has_figures(); ++d) {
    if (report.days[d].hourly_frames == 0) continue;
    if (!first) first = d;
    last = d;
  }
  if (!first) return s;
  for (std::size_t d = *first; d <= last; ++d) {
    const DayRecord& day = report.days[d];
    ++s.counted;
    if (day.hourly_frames >= 24) {
      ++s.with_24;
      continue;
    }
    // Frames without a gap among them, from the day's first hour on (the file's last day) or
    // up to its last hour (its first day).
    const bool unbroken =
        day.hourly_frames > 0 && day.hourly_frames == day.hourly_last_slot - day.hourly_first_slot + 1;
    if (unbroken && d == last && (day.hourly_first_slot == 1 || d == *first)) {
      ++s.at_end;
      s.end_day = d;
    } else if (unbroken && d == *first && day.hourly_last_slot == 24) {
      ++s.at_start;
      s.start_day = d;
    } else {
      if (s.inside == 0) s.first_inside = d;
      ++s.inside;
    }
  }
  return s;
}

std::string day_frames(const SeasonReport& report, std::size_t d) {
  return iso_date(report.days[d].date) + " (" + count_of(report.days[d].hourly_frames, "frame") + ")";
}

// "1 cell", "2 cells", "0.5 cell": a distance on the pdl grid.
std::string cells_text(double cells) {
  const double whole = std::round(cells);
  if (std::fabs(cells - whole) < 0.01) return count_of(static_cast<std::int64_t>(whole), "cell");
  return rounded(cells, 2) + " cell";
}

}  // namespace

CheckLine hourly_frames_per_day_check(const SeasonReport& report, const SeasonSummary&) {
  CheckLine line{"hourly_frames_per_day", "24 hourly frames on every day", CheckState::green, {}, {}};
  std::string todo, green;
  bool any_counted = false;
  for (const EventInfo& e : report.events) {
    const std::string at = event_prefix(report, e);
    const ShortDays s = short_days(report, e);
    if (s.lost_after) {
      worsen(line, CheckState::amber);
      add(line.figure, at + "Not counted from " + iso_date(report.days[s.lost_day].date) + " on: the hourly frames " +
                           "from there on were not read (the line above).");
      add_once(todo, "Get every hourly frame read first (the line above).");
    }
    if (s.counted == 0) continue;
    any_counted = true;
    const std::size_t short_count = s.counted - s.with_24;
    if (short_count == 0) {
      add(green,
          at + "24 on each of the " + count_of(static_cast<std::int64_t>(s.counted), "day") + " with hourly frames.");
      continue;
    }
    // A file of rain hours only, as some radar archives and vrenk's own output are written:
    // an hour without a frame is an hour without rain. A complete series writes its dry
    // hours too, and most of its days have 24 frames. Fooled by a complete series in which
    // every hour has rain somewhere on the grid and most days lost a frame (taken for rain
    // hours only), and by a file of rain hours only that rained all day on most of its days
    // (taken for a complete series).
    if (e.hourly.frames_without_rain == 0 && 2 * s.with_24 < s.counted) {
      add(green, at + e.hourly.name + " holds hours with rain only (every frame read has a value above 0, and " +
                     std::to_string(short_count) + " of its " + count_of(static_cast<std::int64_t>(s.counted), "day") +
                     " have fewer than 24 frames): an hour without a frame is taken as an hour without rain.");
      continue;
    }
    std::string found = at + std::to_string(short_count) + " of " +
                        count_of(static_cast<std::int64_t>(s.counted), "day") + " with frames of " + e.hourly.name +
                        (short_count == 1 ? " has" : " have") + " fewer than 24:";
    std::string parts;
    if (s.inside > 0) {
      worsen(line, CheckState::red);
      parts += " " + count_of(static_cast<std::int64_t>(s.inside), "day") + " inside the series, the first " +
               day_frames(report, s.first_inside);
    }
    if (s.at_start > 0)
      parts += std::string(parts.empty() ? " " : "; ") + "its first day " + day_frames(report, s.start_day) +
               ", where the file begins after the day's first hour";
    if (s.at_end > 0)
      parts += std::string(parts.empty() ? " " : "; ") + "its last day " + day_frames(report, s.end_day) +
               ", where the file ends before the day's last hour";
    add(line.figure, found + parts +
                         ". vrenk spreads each day's gauge amount over the hours that have a frame: an hour "
                         "without one gets no rain.");
    if (s.at_start + s.at_end > 0) worsen(line, CheckState::amber);
    if (s.inside > 0)
      add_once(todo, "Supply the missing hourly frames of " + e.hourly.name +
                         " (a dry hour as a frame of zeros), or end the event before the gap.");
    if (s.at_start + s.at_end > 0)
      add_once(todo,
               "At the ends of the series: harmless when a gauge day is spread over the hours at hand; to merge "
               "whole days, add the missing hours (an ERA5 month ends at 23:00: its day's last hour is the next "
               "month's first step) or leave the day out of the event.");
  }
  if (!any_counted && line.state == CheckState::green) {
    worsen(line, CheckState::amber);
    line.figure = "Not counted: no hourly frame was read.";
    todo = "Get both inputs read first (the first line).";
  }
  if (line.state == CheckState::green) line.figure = green;
  line.what_to_do = todo;
  return line;
}

CheckLine grids_check(const SeasonReport& report, const SeasonSummary&) {
  CheckLine line{"grids", "The inputs are on the pdl grid", CheckState::green, {}, {}};
  std::string todo;
  for (const EventInfo& e : report.events) {
    for (const InputRecord* f : {&e.hourly, &e.daily}) {
      if (!f->schedule.grid_differs) continue;
      const project::GridComparison& g = f->schedule.grid;
      std::string where, what;
      bool misplaced = false;
      if (g.differs[0] || g.differs[1]) {
        misplaced = true;
        const double dx = (static_cast<double>(g.file[0]) - g.pdl[0]) / g.pdl[2];
        const double dy = (static_cast<double>(g.file[1]) - g.pdl[1]) / g.pdl[3];
        std::string shift, back;
        if (g.differs[0]) {
          shift = cells_text(std::fabs(dx)) + (dx > 0 ? " east" : " west");
          back = cells_text(std::fabs(dx)) + (dx > 0 ? " west" : " east");
        }
        if (g.differs[1]) {
          shift += (shift.empty() ? "" : " and ") + cells_text(std::fabs(dy)) + (dy > 0 ? " north" : " south");
          back += (back.empty() ? "" : " and ") + cells_text(std::fabs(dy)) + (dy > 0 ? " south" : " north");
        }
        where = "its grid lies " + shift + " of the pdl grid (origin " + exact_number(g.file[0]) + ", " +
                exact_number(g.file[1]) + " against " + exact_number(g.pdl[0]) + ", " + exact_number(g.pdl[1]) + ")";
        if (!g.differs[2] && !g.differs[3])
          what = "vrenk warns and merges its values by row and column as if they were on the pdl grid: each lands " +
                 back + " of the place its header gives it";
      }
      if (g.differs[2] || g.differs[3]) {
        misplaced = true;
        where += std::string(where.empty() ? "its" : ", its") + " cells are " + exact_number(g.file[2]) + " by " +
                 exact_number(g.file[3]) + " against the pdl grid's " + exact_number(g.pdl[2]) + " by " +
                 exact_number(g.pdl[3]);
        what =
            "vrenk warns and merges its values by row and column as if they were on the pdl grid: they land "
            "away from the places its header gives them";
      }
      bool fewer = false;
      if (g.differs[4] || g.differs[5]) {
        fewer = g.file_counts[0] < g.pdl_counts[0] || g.file_counts[1] < g.pdl_counts[1];
        where += std::string(where.empty() ? "it has " : ", it has ") + std::to_string(g.file_counts[0]) +
                 " columns and " + std::to_string(g.file_counts[1]) + " rows against the pdl grid's " +
                 std::to_string(g.pdl_counts[0]) + " and " + std::to_string(g.pdl_counts[1]);
        const std::string counts =
            fewer ? std::string(what.empty() ? "T" : "t") + "he pdl grid's cells beyond its rows and columns get 0"
                  : "vrenk takes its first " + std::to_string(g.pdl_counts[0]) + " columns and " +
                        std::to_string(g.pdl_counts[1]) + " rows only";
        what += (what.empty() ? "" : "; ") + counts;
      }
      worsen(line, misplaced || fewer ? CheckState::red : CheckState::amber);
      add_once(line.figure, event_prefix(report, e) + f->name + ": " + where + ". " + what + ".");
      if (misplaced || fewer)
        add_once(todo, "Regrid " + f->name +
                           " onto the pdl grid (its origin, cell size and counts), or mend its header where only the "
                           "header is wrong.");
      else
        add_once(todo,
                 "Harmless when the pdl grid is the file's part from its first row and column, as vrenk "
                 "takes it; cut the file to the pdl grid to be sure.");
    }
  }
  if (line.state == CheckState::green)
    line.figure = "Every input header read gives the pdl grid's origin, cell size and counts.";
  line.what_to_do = todo;
  return line;
}

CheckLine stamps_in_period_check(const SeasonReport& report, const SeasonSummary&) {
  CheckLine line{"stamps_in_period", "The frames are stamped within the event's period", CheckState::green, {}, {}};
  std::string todo, green;
  for (const EventInfo& e : report.events) {
    if (e.day_count == 0 || !(e.hourly.any_read || e.daily.any_read)) continue;
    // The event's period as its event file gives it: from its start date, for its hours.
    // (The model clock runs on across a chain, so a later event's days may carry other dates.)
    const std::chrono::sys_days start{std::chrono::year{e.start.year} / e.start.month / e.start.day};
    const std::chrono::year_month_day end_day{start + std::chrono::days{e.last_hour / 24 - 1}};
    const std::string period = iso_date(e.start) + " to " +
                               iso_date(Date{static_cast<int>(end_day.year()),
                                             static_cast<std::int32_t>(static_cast<unsigned>(end_day.month())),
                                             static_cast<std::int32_t>(static_cast<unsigned>(end_day.day()))});
    // A day's slack on either side: daily frames stamped on the evening before the first
    // day, or at 00:00 of the day after the last, belong to the period.
    const std::int64_t begin = project::stamp_hours(FrameStamp{e.start.year, e.start.month, e.start.day, 0}) - 24;
    const std::int64_t end = begin + 24 + e.last_hour + 24;
    std::string outside;
    for (const InputRecord* f : {&e.hourly, &e.daily}) {
      if (!f->any_read) continue;
      if (project::stamp_hours(f->last_stamp) >= begin && project::stamp_hours(f->first_stamp) <= end) continue;
      const std::string stamps = f->first_stamp == f->last_stamp
                                     ? stamp_text(f->first_stamp)
                                     : stamp_text(f->first_stamp) + " to " + stamp_text(f->last_stamp);
      add(outside, std::string(outside.empty() ? "" : "and ") + f->name + " is stamped " + stamps + ",");
    }
    const std::string at = event_prefix(report, e);
    if (outside.empty()) {
      add(green, at + "The frames read fall in the event's period, " + period + ".");
      continue;
    }
    worsen(line, CheckState::red);
    outside.pop_back();
    add(line.figure, at + outside + ": no frame in the event's period, " + period + " (" + e.event_file +
                         " starts it on " + iso_date(e.start) +
                         "). vrenk merges them all the same, from the event's first hour on: it counts the frames' "
                         "hours from the daily file's first stamp, not from the event's date. The output's frames "
                         "carry the hourly frames' stamps, while this page dates the days by the event's clock, from " +
                         iso_date(report.days[e.first_day].date) + ".");
    add_once(todo, "Set the start (:year, :month, :day) in " + e.event_file +
                       " to the first day of the frames, or name the inputs of the event's period.");
  }
  if (line.state == CheckState::green) line.figure = green.empty() ? "No frame was read." : green;
  line.what_to_do = todo;
  return line;
}

}  // namespace vrenk::report
