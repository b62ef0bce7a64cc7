/*
 * Turns a calendar date into a day count, and turns a frame stamp into an hour number against a
 * reference day and hour.
 */
#include "gridio/frame_hours.hpp"

namespace vrenk {

std::int64_t julian_day(std::int64_t year, std::int64_t month, std::int64_t day) {
  const std::int64_t a = (month - 14) / 12;  // -1 for January and February, else 0
  return 1461 * (year + 4800 + a) / 4 + 367 * (month - 2 - 12 * a) / 12 - 3 * ((year + 4900 + a) / 100) / 4 + day -
         32075;
}

std::int64_t hour_number(const FrameStamp& stamp, std::int64_t ref_day, std::int64_t ref_hour) {
  // The same day two hours later gives 24*0 + 2 + 1 = 3.
  return 24 * (julian_day(stamp.year, stamp.month, stamp.day) - ref_day) + (stamp.hour - ref_hour) + 1;
}

}  // namespace vrenk
