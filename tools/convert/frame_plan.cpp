#include "frame_plan.hpp"

#include <algorithm>

#include "cf_time.hpp"
#include "convert_error.hpp"

namespace vrenk::convert {

namespace {

constexpr std::int64_t hour = 3600, day = 86400;

// The end of the hour that holds the instant `t` (itself when on a whole hour).
std::int64_t hour_end(std::int64_t t) {
  const std::int64_t within = ((t % hour) + hour) % hour;
  return within == 0 ? t : t - within + hour;
}

std::string step_name(const std::vector<std::string>& where, const SourceStep& s) {
  return where[s.file] + ": step " + std::to_string(s.index + 1);
}

std::string covers(const SourceStep&, std::int64_t low, std::int64_t high) {
  return format_instant(low) + " to " + format_instant(high);
}

// The file of a "PATH: time coordinate NAME".
std::string path_of(const std::string& where) { return where.substr(0, where.rfind(": time coordinate ")); }

}  // namespace

std::string describe_length(std::int64_t seconds) {
  const auto plural = [](std::int64_t n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
  };
  if (seconds % day == 0) return plural(seconds / day, "day");
  if (seconds % hour == 0) return plural(seconds / hour, "hour");
  if (seconds % 60 == 0) return plural(seconds / 60, "minute");
  return plural(seconds, "second");
}

std::string describe_hours(const std::vector<int>& hours) {
  std::string text;
  for (std::size_t i = 0; i < hours.size(); ++i) {
    if (i > 0) text += i + 1 == hours.size() ? " and " : ", ";
    text += std::to_string(hours[i]) + ":00";
  }
  return text + " UTC";
}

std::size_t FramePlan::written() const {
  return static_cast<std::size_t>(
      std::count_if(frames.begin(), frames.end(), [](const PlannedFrame& f) { return f.write; }));
}

std::int64_t FramePlan::first_stamp() const {
  for (const PlannedFrame& f : frames)
    if (f.write) return f.stamp;
  return 0;
}

std::int64_t FramePlan::last_stamp() const {
  for (auto f = frames.rbegin(); f != frames.rend(); ++f)
    if (f->write) return f->stamp;
  return 0;
}

FramePlan plan_frames(const std::vector<SourceStep>& steps, const std::vector<std::string>& where,
                      const PlanOptions& options) {
  FramePlan plan;
  if (steps.empty()) return plan;
  const SourceStep& first = steps.front();

  // The length of a step: the bounds' where every step has them, else the spacing of the
  // times (the shortest, of which every other must be a whole multiple: a gap).
  const bool bounded = first.bounded;
  for (const SourceStep& s : steps)
    if (s.bounded != bounded)
      throw ConvertError(step_name(where, s) + (s.bounded ? " has time bounds" : " has no time bounds") + " and " +
                         step_name(where, first) + (bounded ? " has" : " has not") +
                         ": expected all the steps with bounds or all without");
  std::int64_t length = 0;
  if (bounded) {
    length = first.high - first.low;
    for (const SourceStep& s : steps)
      if (s.high - s.low != length)
        throw ConvertError(step_name(where, s) + " covers " + covers(s, s.low, s.high) + " (" +
                           describe_length(s.high - s.low) + ") and " + step_name(where, first) + " " +
                           describe_length(length) +
                           ": expected steps of one length (an irregular time axis cannot be read as hours or days)");
  } else if (steps.size() > 1) {
    length = steps[1].at - steps[0].at;
    for (std::size_t i = 1; i < steps.size(); ++i) length = std::min(length, steps[i].at - steps[i - 1].at);
    for (std::size_t i = 1; i < steps.size(); ++i)
      if ((steps[i].at - steps[i - 1].at) % length != 0)
        throw ConvertError(step_name(where, steps[i]) + " falls " + describe_length(steps[i].at - steps[i - 1].at) +
                           " after the step before it, and the shortest spacing is " + describe_length(length) +
                           ": expected evenly spaced times (an irregular time axis cannot be read as hours or days)");
  }
  std::string found = bounded ? "(from the time bounds)" : "(from the spacing of the times)";
  if (length == 0) {
    // A single step without bounds: its length is what the file's attributes or the user
    // say, or a day with --day-start; nothing in the times tells it.
    length = options.single_step_seconds;
    if (length == 0 && options.day_start) length = day;
    if (length == 0)
      throw ConvertError(step_name(where, first) + " at " + format_instant(first.at) +
                         " is the only step and has no time bounds, and the variable does not say how long it is "
                         "(the date of a day, or the hour ending at that time?): give --daily or --hourly");
    found = "(a single step)";
  } else if (options.stated_seconds != 0 && options.stated_seconds != length) {
    throw ConvertError(where[first.file] + ": steps of " + describe_length(length) + " " + found + ", not of " +
                       describe_length(options.stated_seconds) + " as " +
                       (options.stated_seconds == day ? "--daily" : "--hourly") +
                       " says: expected --daily and --hourly only for a single step without time bounds");
  }
  plan.step_seconds = length;

  if (length == hour) {
    plan.kind = FramePlan::Kind::hourly;
  } else if (length == day) {
    plan.kind = FramePlan::Kind::daily;
  } else if (length > 0 && length < hour && hour % length == 0) {
    plan.kind = FramePlan::Kind::sub_hourly;
  } else {
    const std::string what = describe_length(length);
    std::string message = where[first.file] + ": steps of " + what + " " + found +
                          ": vrenk reads hourly and daily frames, and an amount over " + what +
                          " cannot be split into hours or days without inventing how it fell";
    if (length > hour && length < day && day % length == 0 && length % hour == 0)
      message += "; sum them into days (cdo settbounds,day -daysum -shifttime,-1hour " + path_of(where[first.file]) +
                 " days.nc) and convert days.nc as the daily input";
    throw ConvertError(message);
  }
  if (!options.restart_hours.empty() && plan.kind != FramePlan::Kind::hourly)
    throw ConvertError(where[first.file] +
                       ": running totals (--accumulated) are read from hourly steps, and these are " +
                       describe_length(length) + " long");

  // Each step's interval, and the frame it goes to. Without bounds a step's time is the
  // end of its hour (or part), as ERA5, AORC and wgrib2 stamp them, and a day's time its
  // date: fooled by hourly steps stamped at their start without bounds (the frames come an
  // hour late) and by days stamped at their end (a day late).
  for (const SourceStep& s : steps) {
    std::int64_t low = s.bounded ? s.low : s.at - length;
    std::int64_t high = s.bounded ? s.high : s.at;
    std::int64_t stamp = 0;
    if (plan.kind == FramePlan::Kind::daily) {
      if (!s.bounded) {
        // A day without bounds is its time's date, from --day-start on (00:00 by default).
        low = day_start_of(s.at) + hour * options.day_start.value_or(0);
        high = low + day;
      }
      if (!stamp_of(low))
        throw ConvertError(step_name(where, s) + " covers " + covers(s, low, high) +
                           ": expected a day that begins on a whole hour");
      const int start_hour = static_cast<int>((low - day_start_of(low)) / hour);
      if (&s == &steps.front()) plan.day_start_hour = start_hour;
      if (start_hour != plan.day_start_hour)
        throw ConvertError(step_name(where, s) + " covers " + covers(s, low, high) + ", and " +
                           step_name(where, first) + "'s day begins at " + std::to_string(plan.day_start_hour) +
                           ":00: expected days that all begin at the same hour");
      if (options.day_start && *options.day_start != start_hour)
        throw ConvertError(step_name(where, s) + " covers " + covers(s, low, high) +
                           ": its time bounds begin the day at " + std::to_string(start_hour) + ":00, not at the " +
                           std::to_string(*options.day_start) + ":00 of --day-start");
      stamp = low + hour;  // vrenk's daily frame stamped T holds the 24 hours from T - 1 h
    } else if (plan.kind == FramePlan::Kind::hourly) {
      stamp = high;
      if (!stamp_of(stamp))
        throw ConvertError(step_name(where, s) + " falls at " + format_instant(stamp) +
                           ": expected a whole hour, the only stamps an r2c frame holds");
    } else {
      stamp = hour_end(high);
      if (low < stamp - hour || (low - (stamp - hour)) % length != 0)
        throw ConvertError(step_name(where, s) + " covers " + covers(s, low, high) + ": steps of " +
                           describe_length(length) +
                           " that do not tile the hours: expected each to lie within one "
                           "hour, starting at a multiple of " +
                           describe_length(length) + " after it");
    }
    if (!plan.frames.empty() && plan.frames.back().stamp == stamp) {
      if (plan.kind != FramePlan::Kind::sub_hourly)
        throw ConvertError(step_name(where, s) + " gives the frame stamped " + format_instant(stamp) +
                           " a second time: expected each step once");
      ++plan.frames.back().part_count;
    } else {
      PlannedFrame frame;
      frame.stamp = stamp;
      frame.first_part = plan.parts.size();
      frame.part_count = 1;
      plan.frames.push_back(frame);
    }
    plan.parts.push_back({s.file, s.index, static_cast<double>(length)});
  }

  // The frames kept. Running totals also need the frame before the first one kept.
  const auto kept = [&](const PlannedFrame& f) {
    return !(options.start && f.stamp < *options.start) && !(options.end && f.stamp > *options.end);
  };
  std::vector<PlannedFrame> frames;
  for (std::size_t i = 0; i < plan.frames.size(); ++i) {
    PlannedFrame f = plan.frames[i];
    f.write = kept(f);
    const bool needed_before = !options.restart_hours.empty() && !f.write && i + 1 < plan.frames.size() &&
                               kept(plan.frames[i + 1]) && frames.empty();
    if (f.write || needed_before) frames.push_back(f);
  }
  plan.frames = std::move(frames);

  const std::int64_t frame_step = plan.kind == FramePlan::Kind::daily ? day : hour;
  if (plan.kind == FramePlan::Kind::sub_hourly) {
    const std::size_t expected = static_cast<std::size_t>(hour / length);
    for (const PlannedFrame& f : plan.frames)
      if (f.part_count != expected) {
        // The first part missing: the first place where the parts do not follow on.
        std::int64_t missing = f.stamp - hour;
        for (std::size_t p = 0; p < f.part_count; ++p) {
          const SourceStep* s = nullptr;
          for (const SourceStep& c : steps)
            if (c.file == plan.parts[f.first_part + p].file && c.index == plan.parts[f.first_part + p].index) s = &c;
          const std::int64_t low = s->bounded ? s->low : s->at - length;
          if (low != missing) break;
          missing += length;
        }
        throw ConvertError(where[first.file] + ": the hour ending at " + format_instant(f.stamp) + " has " +
                           std::to_string(f.part_count) + " of its " + std::to_string(expected) + " steps of " +
                           describe_length(length) + " (the first missing covers " + format_instant(missing) + " to " +
                           format_instant(missing + length) +
                           "): expected every part of each hour (convert the hours around it with --start and --end)");
      }
  }

  // Running totals: a step that ends the hour after a restart holds its own amount; any
  // other is the difference from the hour before. Where that hour is not in the series
  // (before the file, or in a gap) the step's own amount cannot be told: it is left out.
  if (!options.restart_hours.empty()) {
    bool restart_stamp[24] = {};
    for (const int h : options.restart_hours) restart_stamp[(h + 1) % 24] = true;
    for (std::size_t i = 0; i < plan.frames.size(); ++i) {
      PlannedFrame& f = plan.frames[i];
      if (restart_stamp[stamp_of(f.stamp)->hour]) continue;
      if (i > 0 && plan.frames[i - 1].stamp == f.stamp - hour) {
        f.difference = true;
        continue;
      }
      if (f.write) {
        if (plan.left_out == 0) {
          plan.first_left_out = f.stamp;
          plan.left_out_at_start = i == 0;
        }
        ++plan.left_out;
      }
      f.write = false;
    }
  }

  // Gaps between the frames written.
  std::optional<std::int64_t> previous;
  for (const PlannedFrame& f : plan.frames) {
    if (!f.write) continue;
    if (previous && f.stamp - *previous > frame_step) {
      if (plan.missing_steps == 0) plan.first_missing = *previous + frame_step;
      plan.missing_steps += static_cast<std::size_t>((f.stamp - *previous) / frame_step - 1);
    }
    previous = f.stamp;
  }
  return plan;
}

}  // namespace vrenk::convert
