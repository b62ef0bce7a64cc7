/*
 * Drives `timer` hour by hour and checks the calendar it keeps in `run.clock`. The first call
 * takes the start date from `run.event_year/month/day`, finds the day of the year from a month
 * table, and clears `first_call`. Later calls turn the float hour counter into `jz` by truncation
 * and show hour 24 at a whole day. At each day change they add one to the day of the year and map
 * it back to month and day, with the year rolled over and leap years decided from `clock_year` as
 * stored at that moment. A bad start month or day stops the run with a console message naming the
 * event file held at `fln` slot 99.
 */
#include "grid/model_clock.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "common/fatal.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

// One call of `timer`: the hour counter passed in and the expected counter, clock date, hour and
// day of the year afterwards.
struct Step {
  float time;
  std::int32_t jz, year, month, day, hour, day_of_year;
  std::int32_t store_year = 0;  // when not 0: stored into clock_year before the call
};

// A start date and the calls made from it in order, all against one `CapturedRun`.
struct ClockCase {
  const char* name;
  struct {
    std::int32_t year, month, day;
  } start;
  std::vector<Step> steps;  // the first step is the first call of the run
};

TEST(model_clock, runs_the_calendar_hour_by_hour) {
  constexpr std::int32_t big = std::numeric_limits<std::int32_t>::max();
  // 1900 counts as a leap year here. A first call at time 24 shows hour 0 and does not advance the
  // day, while later calls at 24 and 48 do. April 31 maps to day 121, which the table shows as May
  // 1. The largest January start day gives day of year `big`, which the next day change rolls to
  // January 1 of the next year.
  const ClockCase cases[] = {
      {"leap February",
       {2000, 2, 28},
       {{1.0f, 1, 2000, 2, 28, 1, 59},
        {24.0f, 24, 2000, 2, 29, 24, 60},
        {25.0f, 25, 2000, 2, 29, 1, 60},
        {48.0f, 48, 2000, 3, 1, 24, 61}}},
      {"1900 is a leap year", {1900, 2, 28}, {{1.0f, 1, 1900, 2, 28, 1, 59}, {24.0f, 24, 1900, 2, 29, 24, 60}}},
      {"common February", {2001, 2, 28}, {{1.0f, 1, 2001, 2, 28, 1, 59}, {24.0f, 24, 2001, 3, 1, 24, 60}}},
      {"new year after a common year",
       {1999, 12, 31},
       {{1.0f, 1, 1999, 12, 31, 1, 365}, {24.0f, 24, 2000, 1, 1, 24, 1}, {25.0f, 25, 2000, 1, 1, 1, 1}}},
      {"new year after a leap year", {2000, 12, 31}, {{1.0f, 1, 2000, 12, 31, 1, 366}, {24.0f, 24, 2001, 1, 1, 24, 1}}},
      {"first call at a whole day keeps hour 0", {2001, 3, 15}, {{24.0f, 24, 2001, 3, 15, 0, 74}}},
      {"fraction of an hour is truncated",
       {2001, 6, 10},
       {{1.0f, 1, 2001, 6, 10, 1, 161}, {24.0f, 24, 2001, 6, 11, 24, 162}, {36.5f, 36, 2001, 6, 11, 12, 162}}},
      // Day 121 is May 1 in the table, so every later call places April 31 there.
      {"April 31 is shown once, then counted as May 1",
       {2001, 4, 31},
       {{1.0f, 1, 2001, 4, 31, 1, 121}, {2.0f, 2, 2001, 5, 1, 2, 121}, {24.0f, 24, 2001, 5, 2, 24, 122}}},
      {"day 0 of January is January 1", {2001, 1, 0}, {{1.0f, 1, 2001, 1, 1, 1, 1}}},
      {"negative start day is January 1", {2001, 1, -40}, {{1.0f, 1, 2001, 1, 1, 1, 1}}},
      // The driver sets the counter back to 1.0 for a chained event; the date runs on.
      {"second event continues the date",
       {2001, 1, 31},
       {{1.0f, 1, 2001, 1, 31, 1, 31},
        {24.0f, 24, 2001, 2, 1, 24, 32},
        {1.0f, 1, 2001, 2, 1, 1, 32},
        {24.0f, 24, 2001, 2, 2, 24, 33}}},
      // A year stored by another part between calls is the year tested at the day change.
      {"year stored between calls is read back",
       {1999, 12, 31},
       {{1.0f, 1, 1999, 12, 31, 1, 365}, {24.0f, 24, 2004, 12, 31, 24, 366, 2004}, {48.0f, 48, 2005, 1, 1, 24, 1}}},
      {"largest start day does not overflow",
       {2001, 1, big},
       {{1.0f, 1, 2001, 1, big, 1, big}, {24.0f, 24, 2002, 1, 1, 24, 1}}},
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::CapturedRun captured;
    vrenk::Run& run = captured.run;
    run.event_year = c.start.year;
    run.event_month = c.start.month;
    run.event_day = c.start.day;
    std::int32_t day_of_year = -999;  // its value before the first call does not matter
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i) + " time " + std::to_string(s.time));
      // Simulates another part storing a year between calls. The 2004 stored here makes day 366
      // valid (December 31), and the next day change moves to 2005.
      if (s.store_year != 0) run.clock.clock_year = s.store_year;
      // Starts at -1 so the check proves `timer` wrote `jz`.
      std::int32_t jz = -1;
      timer(run, jz, s.time, day_of_year);
      EXPECT_EQ(jz, s.jz);
      EXPECT_EQ(run.clock.clock_year, s.year);
      EXPECT_EQ(run.clock.clock_month, s.month);
      EXPECT_EQ(run.clock.clock_day, s.day);
      EXPECT_EQ(run.clock.clock_hour, s.hour);
      EXPECT_EQ(day_of_year, s.day_of_year);
      EXPECT_FALSE(run.clock.first_call);
      // Later calls never look at the start date: a chained event's own date is not used.
      run.event_year = 1990;
      run.event_month = 7;
      run.event_day = 4;
    }
    // Valid dates print nothing.
    EXPECT_TRUE(captured.console().empty());
  }
}

// A day number that no first call produced still maps into the month table.
TEST(model_clock, later_call_keeps_month_in_table) {
  struct Case {
    std::int32_t day_of_year;
    bool leap;
    std::int32_t month, day;
  };
  // Days below 1 stay in January unchanged (0 and -5). Day 400 lands in December past its end: 400
  // - 334 = 66 in a common year and 400 - 335 = 65 in a leap year. Day 60 is February 29 in a leap
  // year and March 1 otherwise.
  const Case cases[] = {
      {0, false, 1, 0},    {-5, true, 1, -5}, {400, false, 12, 66},
      {400, true, 12, 65}, {60, true, 2, 29}, {60, false, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.day_of_year) + (c.leap ? " leap" : " common"));
    test::CapturedRun captured;
    vrenk::Run& run = captured.run;
    run.clock.first_call = false;
    run.clock.clock_year = 2001;
    run.clock.clock_leap = c.leap;
    std::int32_t day_of_year = c.day_of_year;
    std::int32_t jz = 0;
    timer(run, jz, 5.0f, day_of_year);
    EXPECT_EQ(run.clock.clock_month, c.month);
    EXPECT_EQ(run.clock.clock_day, c.day);
    EXPECT_EQ(run.clock.clock_hour, 5);
    EXPECT_EQ(day_of_year, c.day_of_year);
  }
}

TEST(model_clock, bad_start_date_stops_the_run) {
  struct Case {
    std::int32_t month, day;
    std::vector<std::string> console;
  };
  // Months outside 1 to 12 are refused. December with the largest day is out of range, while
  // January with the same day is accepted in the calendar test above.
  const Case cases[] = {
      {0,
       1,
       {"ERROR: the event start month 0 in event\\event.evt is not 1 to 12",
        "Program aborted in timer: bad start month"}},
      {13,
       1,
       {"ERROR: the event start month 13 in event\\event.evt is not 1 to 12",
        "Program aborted in timer: bad start month"}},
      {-1,
       1,
       {"ERROR: the event start month -1 in event\\event.evt is not 1 to 12",
        "Program aborted in timer: bad start month"}},
      {12,
       std::numeric_limits<std::int32_t>::max(),
       {"ERROR: the event start day 2147483647 in event\\event.evt is out of range",
        "Program aborted in timer: bad start day"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.day));
    test::CapturedRun captured;
    vrenk::Run& run = captured.run;
    run.fln.set(99, "event\\event.evt");
    run.event_year = 2001;
    run.event_month = c.month;
    run.event_day = c.day;
    std::int32_t jz = 0;
    std::int32_t day_of_year = 0;
    EXPECT_THROW(timer(run, jz, 1.0f, day_of_year), fatal_stop);
    EXPECT_EQ(test::split_lines(captured.console()), c.console);
  }
}

}  // namespace
}  // namespace vrenk
