#pragma once
// The hours of an event and of its inputs' frames. An event runs hours 1 to its last (the
// clock's `event_hours`), each hour falling in a day of 24 (`MergeHour`). The inputs' frames
// are numbered on the same scale: the frame numbered 1 of the input whose header was read
// last (and had one) is hour 1, and every frame is due at 1 + (its stamp minus that stamp,
// in hours).
#include <cstdint>

#include "common/frame_stamp.hpp"

namespace vrenk::project {

/// The Julian day number of a calendar date (integer formula of Fliegel and Van Flandern,
/// which gives every date a number, also those outside the calendar that a file may carry),
/// in 64 bits so that no year in a file can overflow it.
std::int64_t julian_day(std::int64_t year, std::int64_t month, std::int64_t day);

/// Hours since the start of the Julian day count: two stamps compare by it.
std::int64_t stamp_hours(const FrameStamp& stamp);

/// The time reference on which the inputs count their frames' hours: the date (as a Julian
/// day number) and hour of the frame numbered 1 in the last input header that had one; 0
/// and 0 before any. It carries over from event to event, as the inputs of a run share it.
struct HourReference {
  std::int64_t day = 0;
  std::int64_t hour = 0;
  bool operator==(const HourReference&) const = default;
};

/// The hour number of a frame's stamp against the time reference: the reference frame is
/// hour 1.
std::int64_t hour_number(const FrameStamp& stamp, const HourReference& reference);

/// Where an hour of an event falls in the merge's day.
struct MergeHour {
  std::int32_t hour = 0;   // the event's hour, from 1
  std::int32_t slot = 0;   // 1 to 24: the hour of the day
  bool day_start = false;  // slot 1
  bool day_end = false;    // slot 24: the day's frames are merged
  std::int32_t day = 0;    // the day of the event, from 1
};
MergeHour merge_hour(std::int32_t hour);

}  // namespace vrenk::project
