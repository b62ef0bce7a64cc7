/*
 * Checks the day and hour arithmetic used for frame stamps. julian_day is tested against known day
 * numbers, including leap days and years near the 32-bit limit. hour_number is tested counting
 * hours from a reference day and hour, and merge_hour splitting an hour count into a day and one
 * of 24 slots.
 */
#include "project/frame_hours.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vrenk::project {
namespace {

TEST(frame_hours, julian_day_and_hour_numbers) {
  struct Case {
    std::int64_t year, month, day, expected;
  };
  // 2016/2/29 is 2457448 and 2016/3/1 is 2457449, so the leap day is counted; 1970/1/1 is 2440588,
  // the day of the Unix epoch.
  const Case cases[] = {
      {2000, 1, 1, 2451545}, {1970, 1, 1, 2440588},  {2018, 1, 5, 2458124},
      {2016, 3, 1, 2457449}, {2016, 2, 29, 2457448}, {1, 1, 1, 1721426},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month) + "/" + std::to_string(c.day));
    EXPECT_EQ(julian_day(c.year, c.month, c.day), c.expected);
  }
  // Absurd years stay exact: a common year still has 365 days.
  EXPECT_EQ(julian_day(2147483647, 12, 31) - julian_day(2147483647, 1, 1), 364);
  // 2147483644 is divisible by 4 and not by 100, so it is a leap year and its 31 December lies 365
  // days after its 1 January.
  EXPECT_EQ(julian_day(2147483644, 12, 31) - julian_day(2147483644, 1, 1), 365);

  // The reference day and hour count as hour 1, so 2018/1/3 at 12 is 2*24+1 = 49, 2017/12/31 at 12
  // is -24+1 = -23, and 2018/3/1 is 59 days on, 59*24+1 = 1417.
  const HourReference reference{julian_day(2018, 1, 1), 12};
  struct Hour {
    FrameStamp frame;
    std::int64_t expected;
  };
  const auto at = [](int y, int m, int d, int h) { return FrameStamp{y, m, d, h}; };
  const Hour hours[] = {
      {at(2018, 1, 1, 12), 1}, {at(2018, 1, 2, 12), 25},    {at(2018, 1, 3, 12), 49},   {at(2018, 1, 1, 13), 2},
      {at(2018, 1, 1, 11), 0}, {at(2017, 12, 31, 12), -23}, {at(2018, 3, 1, 12), 1417},
  };
  for (const Hour& h : hours) {
    SCOPED_TRACE(h.expected);
    EXPECT_EQ(hour_number(h.frame, reference), h.expected);
  }
}

TEST(frame_hours, each_hour_of_an_event_falls_in_a_day_of_24) {
  struct Case {
    std::int32_t hour, slot;
    bool day_start, day_end;
    std::int32_t day;
  };
  // Hours count from 1: slot 24 closes a day and slot 1 opens the next, and 8784 = 366*24 is the
  // last hour of a leap year's day 366.
  const Case cases[] = {{1, 1, true, false, 1},  {2, 2, false, false, 1},  {24, 24, false, true, 1},
                        {25, 1, true, false, 2}, {48, 24, false, true, 2}, {8784, 24, false, true, 366}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    const MergeHour at = merge_hour(c.hour);
    EXPECT_EQ(at.hour, c.hour);
    EXPECT_EQ(at.slot, c.slot);
    EXPECT_EQ(at.day_start, c.day_start);
    EXPECT_EQ(at.day_end, c.day_end);
    EXPECT_EQ(at.day, c.day);
  }
}

}  // namespace
}  // namespace vrenk::project
