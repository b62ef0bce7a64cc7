/*
 * Follows a merge alongside vrenk's own reading code. It opens an event's hourly and daily inputs
 * and its output, and reads frames as the hours call for them. Per file it keeps tallies: frames
 * read, first and last stamps, negative cells, asterisks, and why frames were left unread. All
 * state lives in one MergeReading. begin_call records each call's role, file and console position,
 * so a fault is put to the right file and lines_of_current_call returns only what that call
 * printed. The order is open_event_files for each event, then the frame reads hour by hour, then
 * note_unread_causes.
 */
#include "merge_reading.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/file_paths.hpp"
#include "common/replaced_file.hpp"
#include "gridio/frame_hours.hpp"
#include "gridio/merge_schedule.hpp"

namespace vrenk::report {

namespace {

void begin_call(MergeReading& reading, const char* role, const std::string& file) {
  reading.role = role;
  // Only a pointer is kept, so the name must outlive its use. The callers here pass names held in
  // the MergeReading.
  reading.file = &file;
  // The console text's current end marks where this call's own lines begin.
  reading.console_mark = reading.console_text.tellp();
}

// What an input's header read warned about.
void note_warnings(MergeReading& reading, const R2cUnit& unit, const std::string& name) {
  // Warnings add up line by line; open_event_files clears them for each event.
  if (unit.grid_differs)
    reading.warnings += name + ": its grid differs from the pdl grid (vrenk warns and reads it on)\n";
  if (unit.frames_counted == 0)
    reading.warnings += name + ": it holds no frame\n";
  else if (unit.first_frame_hour != 1)
    reading.warnings += name + ": its first frame is not on hour 1 (vrenk warns and reads it there)\n";
}

// Counts hours on one line across days, months and years. Example: day d at hour 23 gives 24d +
// 23, which is less than 24(d + 1) + 0 on the next day.
std::int64_t stamp_hours(const FrameStamp& s) { return 24 * julian_day(s.year, s.month, s.day) + s.hour; }

void note_frame_read(FileTally& tally, const r2c::Frame& read, std::int64_t frame_number) {
  if (!tally.any_read) {
    tally.first_stamp = read.stamp;
    tally.any_read = true;
  } else if (read.stamp.hour != tally.first_stamp.hour) {
    ++tally.stamp_hour_changes;
  }
  tally.last_stamp = read.stamp;
  tally.negative.scan(read, frame_number, read.stamp);
}

FrameRead read_input_frame(MergeReading& reading, std::int32_t unit, FileTally& tally, const char* role,
                           std::int32_t hour) {
  begin_call(reading, role, tally.name);
  const FrameRead read = unit == kDailyUnit ? due_daily_frame(reading.run, reading.inputs, hour)
                                            : due_hourly_frame(reading.run, reading.inputs, hour);
  // The count is taken from the unit after the read, so the frame number passed to scan includes
  // this frame.
  tally.frames_read = reading.inputs.units[static_cast<std::size_t>(unit)].frames_read;
  if (read) note_frame_read(tally, *read, tally.frames_read);
  return read;
}

bool modified_time(const std::string& name, struct timespec& when) {
  struct stat info {};
  if (::stat(native_path(name).c_str(), &info) != 0) return false;
  when = info.st_mtim;
  return true;
}

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The file that holds the event's output as the last run left it: NAME.partial when that
// run stopped inside the event (the partial file is then at least as new as any NAME
// beside it, which an earlier run left), else NAME.
void choose_output_file(OutputTally& merged) {
  const std::string partial = partial_path_of(merged.name);
  struct timespec partial_time {};
  struct timespec final_time {};
  const bool has_partial = modified_time(partial, partial_time);
  const bool has_final = modified_time(merged.name, final_time);
  // Equal times favour NAME.partial. Example: NAME at 10:00 and NAME.partial at 10:05 choose the
  // partial file, while an older NAME.partial beside a newer NAME chooses NAME.
  merged.partial = has_partial && (!has_final || !earlier(partial_time, final_time));
  merged.read_name = merged.partial ? partial : merged.name;
}

void note_older_than_inputs(MergeReading& reading) {
  OutputTally& merged = reading.merged;
  if (merged.partial) return;  // the stop is what the checklist says
  struct timespec output_time {};
  if (!modified_time(merged.read_name, output_time)) return;
  // The hourly input is checked before the daily one, and only the first newer input is named.
  for (const FileTally* input : {&reading.hourly, &reading.daily}) {
    struct timespec input_time {};
    if (modified_time(input->name, input_time) && earlier(output_time, input_time)) {
      merged.older_than = input->name;
      return;
    }
  }
}

}  // namespace

// Besides NaN and values at or below -1e20, a value counts as a code when it is at or below -99
// and its magnitude is all nines. Example: -999.0 prints as "999.0000", which trims to "999", a
// code. -99.9 trims to "99.9", also a code. -100 trims to "100", which is not.
bool is_missing_code(float value) {
  if (std::isnan(value)) return true;
  if (value <= -1e20f) return true;
  // Written as a negated test so that anything above -99 leaves here.
  if (!(value <= -99.0f)) return false;
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", -static_cast<double>(value));
  std::string digits(text);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  if (!digits.empty() && digits.back() == '.') digits.pop_back();
  for (const char c : digits)
    if (c != '9' && c != '.') return false;
  return true;
}

void NegativeValues::scan(const r2c::Frame& frame, std::int64_t frame_number, const FrameStamp& stamp) {
  const std::span<const float> cells = frame.values;
  const std::size_t used = cells.size();
  bool any = false;
  // A first pass finds whether any cell is below zero or NaN (both fail the >= test), so most
  // frames return without the second pass.
  for (std::size_t i = 0; i < used && i < cells.size(); ++i) any |= !(cells[i] >= 0.0f);
  if (!any) return;
  for (std::size_t i = 0; i < used && i < cells.size(); ++i) {
    const float v = cells[i];
    // NaN cells pass this test, so they are counted, and is_missing_code counts them as codes too.
    if (v >= 0.0f) continue;
    if (count == 0) {
      first_frame = frame_number;
      first_stamp = stamp;
      // Cells are row-major and numbered from 1. Example: i = 5 with 4 cols gives row 2, col 2.
      first_row = static_cast<std::int32_t>(i / static_cast<std::size_t>(frame.cols)) + 1;
      first_col = static_cast<std::int32_t>(i % static_cast<std::size_t>(frame.cols)) + 1;
      first_value = v;
      smallest = v;
    }
    ++count;
    missing_codes += is_missing_code(v);
    // The isnan test lets a real negative replace a NaN first value as the smallest.
    if (v < smallest || std::isnan(smallest)) smallest = v;
  }
}

std::string lines_of_current_call(MergeReading& reading) {
  const std::string text = reading.console_text.str();
  const auto mark = static_cast<std::size_t>(reading.console_mark);
  // A mark at or past the end yields an empty string.
  return mark < text.size() ? text.substr(mark) : std::string();
}

std::string fault_account(const r2c::error& e) { return e.what(); }

void open_event_files(MergeReading& reading) {
  Run& run = reading.run;
  reading.warnings.clear();
  // Tallies are reset before opening, so nothing carries over from the previous event.
  reading.hourly = FileTally{};
  reading.hourly.name = run.fln[kHourlySlot];
  reading.daily = FileTally{};
  reading.daily.name = run.fln[kDailySlot];
  // The inputs are opened together, as the program opens them: a fault names the file
  // whose header was being read.
  begin_call(reading, "hourly input", reading.hourly.name);
  try {
    open_event_inputs(run, reading.inputs);
  } catch (const r2c::error& e) {
    // The fault names the file whose header failed, so the role is switched to the daily input
    // before rethrowing to the caller.
    if (e.file() == reading.daily.name) begin_call(reading, "daily input", reading.daily.name);
    throw;
  }
  const R2cUnit& hourly = reading.inputs.units[kHourlyUnit];
  const R2cUnit& daily = reading.inputs.units[kDailyUnit];
  reading.hourly.frames_in_file = hourly.frames_counted;
  reading.daily.frames_in_file = daily.frames_counted;
  reading.hourly.rows = hourly.ycount;
  reading.hourly.cols = hourly.xcount;
  reading.daily.rows = daily.ycount;
  reading.daily.cols = daily.xcount;
  note_warnings(reading, hourly, reading.hourly.name);
  note_warnings(reading, daily, reading.daily.name);

  OutputTally& merged = reading.merged;
  merged = OutputTally{};
  merged.name = run.fln[kOutputSlot];
  reading.output.reset();
  choose_output_file(merged);
  // With no output file, merged keeps its reset state and reading.output stays empty.
  if (!file_exists(merged.read_name)) return;
  note_older_than_inputs(reading);
  begin_call(reading, "merged output", merged.read_name);
  r2c::ReadOptions options;
  options.name = merged.read_name;
  options.asterisks_as_nan = true;
  // The output is read like the daily input: two frames ahead of the merge's day end at
  // most on a large grid, so that the frames read ahead stay a small part of the memory.
  options.read_ahead_bytes = std::uint64_t{8} << 20;
  try {
    reading.output.emplace(r2c::Reader::open(native_path(merged.read_name), options));
    merged.frames_in_file = reading.output->frame_count();
    merged.rows = reading.output->header().rows();
    merged.cols = reading.output->header().cols();
  } catch (const r2c::error& e) {
    reading.output.reset();
    // A run stopped before its first frames were written leaves a header cut short.
    if (e.code() == r2c::error::kind::header_ends) {
      merged.state = OutputFileState::no_header;
      return;
    }
    merged.state = OutputFileState::unreadable;
    merged.fault = fault_account(e);
    return;
  }
  // The state becomes reading only after a successful open, and read_output_frame depends on that.
  merged.state = OutputFileState::reading;
}

FrameRead read_daily_frame(MergeReading& reading, std::int32_t hour) {
  return read_input_frame(reading, kDailyUnit, reading.daily, "daily input", hour);
}

FrameRead read_hourly_frame(MergeReading& reading, std::int32_t hour) {
  return read_input_frame(reading, kHourlyUnit, reading.hourly, "hourly input", hour);
}

// Returns null when no frames are left, when the next frame's stamp is not this one (it stays for
// a later hour), or when the read fails. The pointer refers to reading.output_frame, which the
// next read overwrites.
const r2c::Frame* read_output_frame(MergeReading& reading, const FrameStamp& stamp) {
  OutputTally& merged = reading.merged;
  if (!merged.has_frames_left()) return nullptr;
  const std::optional<r2c::FrameLine> upcoming = reading.output->upcoming();
  if (!upcoming || !(upcoming->stamp == stamp)) return nullptr;
  begin_call(reading, "merged output", merged.read_name);
  try {
    // The output's frames come in the order of its stamps: the next one is due now.
    reading.output_frame = *reading.output->next();
  } catch (const r2c::error& e) {
    // Only the file's last frame may be cut short (a run that was stopped while writing);
    // a bad frame before it is a damaged file.
    const bool last = merged.frames_read + 1 >= merged.frames_in_file;
    merged.state =
        e.code() == r2c::error::kind::bad_row && last ? OutputFileState::truncated : OutputFileState::unreadable;
    if (merged.state == OutputFileState::unreadable) merged.fault = fault_account(e);
    return nullptr;
  }
  ++merged.frames_read;
  const r2c::Frame& frame = reading.output_frame;
  if (!merged.any_read) merged.first_stamp = frame.stamp;
  merged.any_read = true;
  merged.last_stamp = frame.stamp;
  if (frame.asterisks.count > 0) {
    // Where the first asterisks appeared is recorded once, from the first frame that holds any.
    if (merged.asterisks == 0) {
      merged.asterisk_frame = frame.number;
      merged.asterisk_stamp = frame.stamp;
      merged.asterisk_row = frame.asterisks.first_row;
      merged.asterisk_col = frame.asterisks.first_value;
    }
    merged.asterisks += frame.asterisks.count;
  }
  return &reading.output_frame;
}

// For each input, the frame count is brought up to date. When frames remain unread, the first
// cause that fits is chosen: the run stopped in this event, the file was closed, the waiting frame
// falls after the event's last hour, it repeats the last stamp read, its stamp goes back, or else
// its hour passed. Example: last read at day 5 hour 12 and waiting at day 5 hour 11 gives
// stamp_back.
void note_unread_causes(MergeReading& reading, std::int32_t last_hour) {
  const auto note = [&](FileTally& tally, std::int32_t unit_no) {
    const R2cUnit& unit = reading.inputs.units[static_cast<std::size_t>(unit_no)];
    tally.frames_read = unit.frames_read;
    if (tally.unread() <= 0) return;
    // A stop in this event explains every unread frame, so the unit's state is not looked at.
    if (reading.stop.stopped && reading.stop.event == reading.run.id) {
      tally.cause = UnreadCause::not_reached;
      return;
    }
    if (!unit.is_open()) {
      tally.cause = UnreadCause::file_ended;
      return;
    }
    tally.waiting_stamp = unit.waiting_stamp;
    tally.due_hour = unit.frameHour;
    tally.reached_at = unit.waiting_found_at;
    if (unit.frameHour > last_hour)
      tally.cause = UnreadCause::after_event;
    else if (tally.any_read && unit.waiting_stamp == tally.last_stamp)
      tally.cause = UnreadCause::repeated_stamp;
    else if (tally.any_read && stamp_hours(unit.waiting_stamp) < stamp_hours(tally.last_stamp))
      tally.cause = UnreadCause::stamp_back;
    else
      tally.cause = UnreadCause::hour_passed;
  };
  note(reading.hourly, kHourlyUnit);
  note(reading.daily, kDailyUnit);
}

}  // namespace vrenk::report
