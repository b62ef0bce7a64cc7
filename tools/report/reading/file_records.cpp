/*
 * Tallies what an input's frames show as they are read: values below 0, stamps at another hour,
 * dry frames, and why frames went unread. take copies the schedule's tally, which
 * note_unread_cause then reads, so it must run first; frame_read runs after each read.
 */
#include "reading/file_records.hpp"

#include <cmath>
#include <cstdio>

#include "project/frame_hours.hpp"

namespace vrenk::report {

bool is_missing_code(float value) {
  if (std::isnan(value)) return true;
  if (value <= -1e20f) return true;
  // Above -99 no value counts; below, its size is printed to four decimals with trailing zeros and
  // point dropped, so -999.0 gives "999" and -99.9 gives "99.9", which must hold only nines and
  // points.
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
  bool any = false;
  // !(v >= 0) counts NaN as below 0 too; a frame with none skips the pass cell by cell.
  for (const float v : cells) any |= !(v >= 0.0f);
  if (!any) return;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float v = cells[i];
    if (v >= 0.0f) continue;
    if (count == 0) {
      first_frame = frame_number;
      first_stamp = stamp;
      // Row and column from 1 out of the row-major index: index 5 with 4 columns is row 2, column
      // 2.
      first_row = static_cast<std::int32_t>(i / static_cast<std::size_t>(frame.cols)) + 1;
      first_col = static_cast<std::int32_t>(i % static_cast<std::size_t>(frame.cols)) + 1;
      first_value = v;
      smallest = v;
    }
    ++count;
    missing_codes += is_missing_code(v);
    // A NaN first value leaves smallest at NaN until a number replaces it.
    if (v < smallest || std::isnan(smallest)) smallest = v;
  }
}

void InputRecord::take(const project::InputTally& tally) {
  schedule = tally;
  name = tally.file.name;
  frames_in_file = tally.frames_in_file;
  frames_read = tally.frames_read;
  rows = tally.rows;
  cols = tally.cols;
  any_read = tally.any_read;
  first_stamp = tally.first_stamp;
  last_stamp = tally.last_stamp;
}

void InputRecord::frame_read(const r2c::Frame& frame, const project::InputTally& live) {
  // The first frame read sets the hour of the day the others are compared with.
  if (live.frames_read > 1 && frame.stamp.hour != live.first_stamp.hour) ++stamp_hour_changes;
  // One pass over the values for both questions: any rain, and any value below 0 (or not a
  // number), which the scan then looks at one by one.
  bool rain = false, below = false;
  for (const float v : frame.values) {
    rain |= v > 0.0f;
    below |= !(v >= 0.0f);
  }
  if (!rain) ++frames_without_rain;
  if (below) negative.scan(frame, live.frames_read, frame.stamp);
}

void InputRecord::note_unread_cause(std::int32_t last_hour, bool stopped_in_event) {
  cause = UnreadCause::none;
  // The causes are tested in order and the first that fits is kept.
  if (unread() <= 0) return;
  const project::InputTally& t = schedule;
  if (stopped_in_event)
    cause = UnreadCause::not_reached;
  else if (!t.open)
    cause = UnreadCause::file_ended;
  else if (t.due_hour > last_hour)
    cause = UnreadCause::after_event;
  else if (any_read && t.waiting_stamp == last_stamp)
    cause = UnreadCause::repeated_stamp;
  else if (any_read && project::stamp_hours(t.waiting_stamp) < project::stamp_hours(last_stamp))
    cause = UnreadCause::stamp_back;
  else
    cause = UnreadCause::hour_passed;
}

}  // namespace vrenk::report
