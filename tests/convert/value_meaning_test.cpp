// What the values of an hourly series show, where the file says nothing: amounts, running
// totals, or no telling; and running totals as time bounds describe them.
#include "value_meaning.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cf_time.hpp"

namespace vrenk::convert {
namespace {

using Verdict = TotalsEvidence::Verdict;

// Two cells, hour h of a series from 2018-01-01 01:00 (h = 0): their values in mm.
using Series = std::function<std::vector<float>(int h)>;

// A running total that starts again after the hours ending at `restarts` (stamp hours),
// adding `rain(h)` each hour.
Series running_total(std::vector<int> restarts, std::function<float(int, int)> rain) {
  // Each call rebuilds the totals from hour 0 up to h, so any hour can be asked for on its own.
  // Index k is stamped (k + 1) % 24 because h = 0 is 01:00. A total restarts on the step stamped
  // one hour after a listed restart hour, the first hour of the new sum. With restarts {0}, k = 0
  // and k = 24 (both stamped 01) hold just rain(k, c).
  return [restarts, rain](int h) {
    std::vector<float> totals(2, 0.0f);
    for (int k = 0; k <= h; ++k) {
      const int stamp_hour = (k + 1) % 24;
      bool restart = false;
      // One listed hour matching is enough, and the restart then clears both cells at once.
      for (const int r : restarts) restart = restart || stamp_hour == (r + 1) % 24;
      for (int c = 0; c < 2; ++c)
        totals[static_cast<std::size_t>(c)] = (restart ? 0.0f : totals[static_cast<std::size_t>(c)]) + rain(k, c);
    }
    return totals;
  };
}

// Each case feeds hourly steps until a verdict comes or its hours run out, so the hour count sets
// how much evidence is seen.
TEST(totals_evidence, tells_only_what_the_values_leave_no_doubt_about) {
  struct Case {
    const char* name;
    int hours;
    Series series;
    double unit;  // packing step in mm
    Verdict verdict;
    std::vector<int> restart_hours;  // when running totals
  };
  // Gives 0, 0.5, 1, 1.5 or 2 mm. For example k = 1, c = 0 gives (7 % 5) * 0.5 = 1 mm, and k = 0,
  // c = 0 gives 0, so some hours stay dry.
  const auto some_rain = [](int k, int c) { return static_cast<float>((k * 7 + c * 3) % 5) * 0.5f; };
  const Case cases[] = {
      {"ERA5-Land: from 00 UTC, two restarts seen", 49, running_total({0}, some_rain), 0, Verdict::running_totals, {0}},
      {"ERA5-Land over one restart only", 30, running_total({0}, some_rain), 0, Verdict::undecided, {}},
      {"ECMWF forecasts from 06 and 18 UTC",
       60,
       running_total({6, 18}, some_rain),
       0,
       Verdict::running_totals,
       {6, 18}},
      {"totals that restart at 05 UTC (local midnight)", 72, running_total({5}, some_rain), 0, Verdict::undecided, {}},
      {"packed totals stepping back by one packing step",
       49,
       [&](int h) {
         // Cell 0 drops by exactly the 0.001 mm packing step every fifth hour. With that step
         // given as the unit, such dips must not count as the falls of a restart.
         std::vector<float> v = running_total({0}, some_rain)(h);
         if (h % 5 == 3) v[0] -= 0.001f;
         return v;
       },
       0.001,
       Verdict::running_totals,
       {0}},
      {"showers: amounts that fall at 04 and 05",
       5,
       [](int h) {
         // Cell 0 rises 0, 1, 2 and then drops to 0.5 and 0 on the steps stamped 04 and 05. Two
         // falls on consecutive hours can only be amounts.
         const float rain[5][2] = {{0, 1}, {1, 3}, {2, 4}, {0.5f, 4}, {0, 1}};
         return std::vector<float>{rain[h][0], rain[h][1]};
       },
       0,
       Verdict::amounts,
       {}},
      {"a steady rain, or a total that rose once",
       4,
       [](int h) { return std::vector<float>(2, h == 0 ? 0.0f : 2.0f); },
       0,
       Verdict::undecided,
       {}},
      {"one strengthening shower a day, ending at 14",
       72,
       [](int h) {
         // Values 1 to 5 mm from stamp 10 to 14 and 0 otherwise, so each day falls once, after 14.
         // That single fall could also be a daily restart, hence undecided.
         const int hour = (h + 1) % 24;
         return std::vector<float>(2, hour >= 10 && hour <= 14 ? static_cast<float>(hour - 9) : 0.0f);
       },
       0,
       Verdict::undecided,
       {}},
      // Rounding of reals beyond 1e-5 (GRIB's packing kept in 32-bit reals): no telling.
      {"totals with noise of 5e-4 at hours of no rain",
       72,
       [](int h) {
         // Rain only in each day's first three hours, so totals stay flat afterwards. At three
         // later hours cell 1 is scaled by 0.9995, a relative dip of 5e-4.
         std::vector<float> v = running_total({0}, [](int k, int) { return k % 24 < 3 ? 1.0f : 0.0f; })(h);
         if (h % 24 == 9 || h % 24 == 15 || h % 24 == 21) v[1] *= 0.9995f;
         return v;
       },
       0,
       Verdict::undecided,
       {}},
      {"clear falls at the restart hours and one more",
       30,
       [](int h) {
         // Every fall goes to 0, at stamps 01, 07, 13, 19 and 22. The uneven extra fall at 22
         // rules out a restart pattern.
         const int hour = (h + 1) % 24;
         const bool fall = hour == 1 || hour == 7 || hour == 13 || hour == 19 || hour == 22;
         return std::vector<float>(2, fall ? 0.0f : static_cast<float>(h % 6 + 1));
       },
       0,
       Verdict::amounts,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two cells, matching the two values every series gives per hour.
    TotalsEvidence evidence(2);
    for (int h = 0; h < c.hours && evidence.verdict() == Verdict::undecided; ++h)
      evidence.add(stamp_seconds({2018, 1, 1, 1}) + 3600 * h, c.series(h).data(), c.unit);
    EXPECT_EQ(evidence.verdict(), c.verdict);
    if (c.verdict == Verdict::running_totals) {
      // Restart hours are compared only when running totals were found.
      EXPECT_EQ(evidence.restart_hours(), c.restart_hours);
    }
  }
}

TEST(totals_evidence, the_refusal_says_what_was_found_and_both_options) {
  TotalsEvidence steady(2);
  const float zero[2] = {0, 0}, two[2] = {2, 2};
  // The first step is 0 mm and the next three are 2 mm, so the values rise once and never fall.
  for (int h = 0; h < 4; ++h) steady.add(stamp_seconds({2018, 1, 1, 3}) + 3600 * h, h == 0 ? zero : two, 0);
  // The message joins the given place and reason, the found() account of the 4 hours, and both
  // options.
  EXPECT_EQ(undecided_message("r.nc: variable tp", "the file does not say", steady),
            "r.nc: variable tp: cannot tell whether the values are amounts per hour or running totals: the file does "
            "not say, and the values never fall over these 4 hours: running totals or a steady rain? Give "
            "--not-accumulated if they are amounts per hour, or --accumulated if they are running totals that start "
            "again at 00 UTC (ERA5-Land's; --accumulated=HH,... for other hours)");
  TotalsEvidence one(2);
  one.add(stamp_seconds({2018, 1, 1, 3}), two, 0);
  EXPECT_EQ(one.found(), "one step cannot tell an amount from a running total.");
  TotalsEvidence dry(2);
  // Three all-zero steps: all_zero() reports a field with no rain at all.
  for (int h = 0; h < 3; ++h) dry.add(stamp_seconds({2018, 1, 1, 3}) + 3600 * h, zero, 0);
  EXPECT_TRUE(dry.all_zero());
}

TEST(restarts_from_bounds, bounds_from_the_restart_are_running_totals) {
  // Builds a bounded step whose bounds are given in hours, converted to seconds, and stamped at
  // its upper bound.
  const auto step = [](std::int64_t low_hour, std::int64_t high_hour) {
    SourceStep s;
    s.low = low_hour * 3600;
    s.high = high_hour * 3600;
    s.at = s.high;
    s.bounded = true;
    return s;
  };
  // From 06 and 18 UTC, as CDO writes ECMWF's forecasts; a gap, after which a total began before.
  std::vector<SourceStep> steps = {step(6, 7), step(6, 8), step(6, 18), step(18, 19), step(18, 20), step(18, 23)};
  // A stamp of 0 on the step with bounds 6 to 18. The test expects the call to turn this step
  // unbounded and to put its stamp back at 18 h.
  steps[2].at = 0;
  const auto hours = restarts_from_bounds(steps);
  ASSERT_TRUE(hours);
  // Lower bounds 6 and 18 each carry on over several steps, giving restart hours 6 and 18.
  EXPECT_EQ(*hours, (std::vector<int>{6, 18}));
  EXPECT_FALSE(steps[2].bounded);
  EXPECT_EQ(steps[2].at, 18 * 3600);

  // Each step spans one hour and starts where the last ended, which is no running total; the steps
  // stay bounded.
  std::vector<SourceStep> one_hour_each = {step(0, 1), step(1, 2), step(2, 3)};
  EXPECT_FALSE(restarts_from_bounds(one_hour_each));
  EXPECT_TRUE(one_hour_each[0].bounded);
  // A lower bound that neither goes on nor starts where the step before ended.
  std::vector<SourceStep> neither = {step(0, 1), step(0, 2), step(1, 3)};
  // The third lower bound, 1, is neither the previous lower bound 0 nor the previous upper bound
  // 2.
  EXPECT_FALSE(restarts_from_bounds(neither));
}

}  // namespace
}  // namespace vrenk::convert
