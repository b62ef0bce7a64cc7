/*
 * Converts frame stamps to day and hour counts on one scale and places each event hour in its
 * 24-hour merge day; hour_number works against the HourReference that the inputs' headers set.
 */
#include "project/frame_hours.hpp"

namespace vrenk::project {

std::int64_t julian_day(std::int64_t year, std::int64_t month, std::int64_t day) {
  const std::int64_t a = (month - 14) / 12;  // -1 for January and February, else 0
  // Integer division truncates here. Example: 2000-01-01 gives a = -1, then 2483334 + 336 - 51 + 1
  // - 32075 = 2451545.
  return 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 - 3 * ((year + 4900 + a) / 100) / 4 + day -
         32075;
}

std::int64_t stamp_hours(const FrameStamp& stamp) {
  return 24 * julian_day(stamp.year, stamp.month, stamp.day) + stamp.hour;
}

std::int64_t hour_number(const FrameStamp& stamp, const HourReference& reference) {
  // Example: reference hour 6; the same day at hour 6 is 1, and the next day at hour 0 is 24 - 6 +
  // 1 = 19.
  return 24 * (julian_day(stamp.year, stamp.month, stamp.day) - reference.day) + (stamp.hour - reference.hour) + 1;
}

MergeHour merge_hour(std::int32_t hour) {
  MergeHour at;
  at.hour = hour;
  // Example: hour 24 is slot 24, day_end, day 1; hour 25 is slot 1, day_start, day 2.
  at.slot = hour % 24 == 0 ? 24 : hour % 24;
  at.day_start = (hour - 1) % 24 == 0;
  at.day_end = hour % 24 == 0;
  at.day = (hour + 23) / 24;
  return at;
}

}  // namespace vrenk::project
