// The pieces of the converter that decide what a NetCDF file means: time units and
// stamps, precipitation units, the regularity of an axis, and the value layout.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "cf_time.hpp"
#include "grid_axis.hpp"
#include "precip_units.hpp"
#include "value_layout_choice.hpp"

namespace vrenk::convert {
namespace {

TEST(cf_time, units_and_reference_dates) {
  struct Case {
    const char* text;
    double seconds_per_unit;
    const char* origin;  // as format_instant writes it; nullptr: refused
    const char* error;
  };
  const Case cases[] = {
      {"hours since 2018-01-01 01:00:00", 3600, "2018-01-01 01:00:00", ""},
      {"hours since 1900-01-01", 3600, "1900-01-01 00:00:00", ""},
      {"days since 1970-01-01T00:00:00Z", 86400, "1970-01-01 00:00:00", ""},
      {"seconds since 2018-1-5 3:00", 1, "2018-01-05 03:00:00", ""},
      {"Minutes since 2000-02-29 23:30:00 UTC", 60, "2000-02-29 23:30:00", ""},
      {"hours since 2018-01-01 06:00:00 +06:00", 3600, "2018-01-01 00:00:00", ""},
      {"h since 2018-01-01 00:00:00.0", 3600, "2018-01-01 00:00:00", ""},
      {"weeks since 2018-01-01", 0, nullptr, "time unit \"weeks\" is not seconds, minutes, hours or days"},
      {"hours after 2018-01-01", 0, nullptr, "expected \"UNIT since DATE\""},
      {"hours since 2018-02-30", 0, nullptr, "the reference date is not \"YYYY-MM-DD[ hh:mm:ss]\""},
      {"hours since yesterday", 0, nullptr, "the reference date is not \"YYYY-MM-DD[ hh:mm:ss]\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto units = parse_time_units(c.text, error);
    if (!c.origin) {
      EXPECT_FALSE(units);
      EXPECT_EQ(error, c.error);
      continue;
    }
    ASSERT_TRUE(units) << error;
    EXPECT_EQ(units->seconds_per_unit, c.seconds_per_unit);
    EXPECT_EQ(format_instant(units->origin), c.origin);
  }
}

TEST(cf_time, stamps_round_trip_through_seconds) {
  // Across month ends, a leap day, the turn of a century and before 1970.
  const FrameStamp stamps[] = {{2018, 1, 1, 1},  {2016, 2, 29, 23},  {2000, 12, 31, 0},
                               {2100, 3, 1, 12}, {1969, 12, 31, 23}, {1900, 1, 1, 0}};
  for (const FrameStamp& s : stamps) {
    const auto back = stamp_of(stamp_seconds(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
  }
  EXPECT_EQ(stamp_seconds({1970, 1, 1, 0}), 0);
  EXPECT_EQ(stamp_seconds({2018, 1, 2, 0}) - stamp_seconds({2018, 1, 1, 1}), 23 * 3600);
  EXPECT_FALSE(stamp_of(1800));  // half past midnight is no frame stamp
}

TEST(cf_time, calendars_and_command_line_stamps) {
  EXPECT_TRUE(is_standard_calendar(""));
  EXPECT_TRUE(is_standard_calendar("Gregorian"));
  EXPECT_TRUE(is_standard_calendar("proleptic_gregorian"));
  EXPECT_FALSE(is_standard_calendar("noleap"));
  EXPECT_FALSE(is_standard_calendar("360_day"));
  EXPECT_EQ(parse_stamp_option("2018-01-02")->seconds, stamp_seconds({2018, 1, 2, 0}));
  EXPECT_FALSE(parse_stamp_option("2018-01-02")->has_time);
  EXPECT_EQ(parse_stamp_option("2018-01-02T06")->seconds, stamp_seconds({2018, 1, 2, 6}));
  EXPECT_TRUE(parse_stamp_option("2018-01-02T06")->has_time);
  EXPECT_EQ(parse_stamp_option("2018-01-02 06:00")->seconds, stamp_seconds({2018, 1, 2, 6}));
  EXPECT_FALSE(parse_stamp_option("2018/01/02"));
  EXPECT_FALSE(parse_stamp_option("2018-13-01"));
  EXPECT_FALSE(parse_stamp_option("2018-02-29"));
}

TEST(precip_units, amounts_and_rates) {
  struct Case {
    const char* text;
    double factor_hour;  // to mm for a one-hour step; 0: refused
  };
  const Case cases[] = {
      {"mm", 1},
      {"m", 1000},
      {"kg m-2", 1},
      {"kg/m2", 1},
      {"kg m**-2", 1},
      {"kg.m-2", 1},
      {"kg m^-2", 1},
      {"MM", 1},
      {"mm/h", 1},
      {"mm h-1", 1},
      {"mm hr-1", 1},
      {"mm s-1", 3600},
      {"kg m-2 s-1", 3600},
      {"m s**-1", 3.6e6},
      {"m/s", 3.6e6},
      {"mm/day", 1.0 / 24},
      {"cm", 0},
      {"in", 0},
      {"K", 0},
      {"kg m-2 month-1", 0},
      {"mm mm", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto unit = parse_precip_unit(c.text);
    if (c.factor_hour == 0) {
      EXPECT_FALSE(unit);
      continue;
    }
    ASSERT_TRUE(unit);
    EXPECT_DOUBLE_EQ(mm_factor(*unit, 3600), c.factor_hour);
  }
  // A rate over a daily step: 1 mm/h over 24 hours is 24 mm.
  EXPECT_DOUBLE_EQ(mm_factor(*parse_precip_unit("mm h-1"), 86400), 24);
}

TEST(grid_axis, centres_are_half_a_cell_in_from_the_origin) {
  const std::vector<double> centres = cell_centres(-82.0f, 0.1f, 3);
  ASSERT_EQ(centres.size(), 3u);
  EXPECT_DOUBLE_EQ(centres[0], -82.0 + 0.5 * double{0.1f});
  EXPECT_DOUBLE_EQ(centres[2], -82.0 + 2.5 * double{0.1f});
  const std::vector<double> bounds = cell_bounds(-82.0f, 0.1f, 3);
  EXPECT_EQ(bounds.front(), -82.0);
  EXPECT_DOUBLE_EQ(bounds.back(), -82.0 + 3 * double{0.1f});

  // Written and read back: the same origin and cell size, bit for bit.
  std::string error;
  const auto axis = regular_axis(cell_centres(-82.0f, 0.1f, 240), 0, spacing_tolerance(centres, DBL_EPSILON), error);
  ASSERT_TRUE(axis) << error;
  EXPECT_EQ(static_cast<float>(axis->origin), -82.0f);
  EXPECT_EQ(static_cast<float>(axis->delta), 0.1f);
  EXPECT_FALSE(axis->descending);
}

TEST(grid_axis, descending_single_and_irregular_axes) {
  std::string error;
  const std::vector<double> descending = {44.25, 44.0, 43.75};
  const auto down = regular_axis(descending, 0, spacing_tolerance(descending, DBL_EPSILON), error);
  ASSERT_TRUE(down);
  EXPECT_TRUE(down->descending);
  EXPECT_DOUBLE_EQ(down->origin, 43.625);
  EXPECT_DOUBLE_EQ(down->delta, 0.25);

  // Centres stored as 32-bit reals are not evenly spaced to the last bit.
  std::vector<double> single_precision;
  for (int i = 0; i < 3600; ++i) single_precision.push_back(static_cast<float>(-179.95 + 0.1 * i));
  EXPECT_TRUE(regular_axis(single_precision, 0, spacing_tolerance(single_precision, FLT_EPSILON), error)) << error;

  const auto one = regular_axis({50.0}, 0.5, 0, error);
  ASSERT_TRUE(one);
  EXPECT_DOUBLE_EQ(one->origin, 49.75);
  EXPECT_FALSE(regular_axis({50.0}, 0, 0, error));
  EXPECT_EQ(error, "has one value and no cell bounds, so its cell size is unknown");

  const std::vector<double> irregular = {0.0, 1.0, 2.0, 3.5, 4.5};
  EXPECT_FALSE(regular_axis(irregular, 0, spacing_tolerance(irregular, DBL_EPSILON), error));
  EXPECT_EQ(error,
            "is not regular: the spacing between values 3 and 4 is 1.5, 0.375 away from the mean spacing 1.125 "
            "(allowed 0.00113)");
}

// Centres stored as 32-bit reals round the grid the product means: the header gets its
// decimals, or its fraction, and not the drift of the rounding across the grid.
TEST(grid_axis, centres_in_32_bits_give_the_grid_they_round) {
  struct Case {
    const char* name;
    double first, step;
    int count;
    bool descending;
    double origin, delta;  // expected exactly; NAN: the mean spacing, within a millionth
  };
  const Case cases[] = {
      {"CHIRPS from 30 E", 30.025, 0.05, 1440, false, 30, 0.05},
      {"CHIRPS, north to south", 49.975, -0.05, 2000, true, -50, 0.05},
      {"IMERG", -179.95, 0.1, 3600, false, -180, 0.1},
      {"1/120 degree", -125 + 1.0 / 240, 1.0 / 120, 8401, false, -125, 1.0 / 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> centres;
    for (int i = 0; i < c.count; ++i) centres.push_back(static_cast<float>(c.first + i * c.step));
    std::string error;
    const auto axis = regular_axis(centres, 0, spacing_tolerance(centres, FLT_EPSILON), error, true);
    ASSERT_TRUE(axis) << error;
    EXPECT_EQ(axis->descending, c.descending);
    EXPECT_EQ(axis->origin, c.origin);
    EXPECT_EQ(axis->delta, c.delta);
  }
  // Centres summed in 32 bits one after the other round no decimal grid: the mean spacing.
  std::vector<double> summed;
  for (float x = -179.95f; summed.size() < 3600; x += 0.1f) summed.push_back(x);
  std::string error;
  const auto axis = regular_axis(summed, 0, spacing_tolerance(summed, FLT_EPSILON), error, true);
  ASSERT_TRUE(axis) << error;
  EXPECT_NE(axis->delta, 0.1);
  EXPECT_NEAR(axis->delta, (summed.back() - summed.front()) / 3599, 1e-7 * axis->delta / 3600);
}

TEST(value_layout_choice, narrowest_exact_layout_first) {
  using r2c::Layout;
  struct Case {
    std::vector<float> values;
    Layout layout;
    bool exact;
  };
  const Case cases[] = {
      {{0.0f, 1.25f, 12.5f, 999.99f}, Layout::fixed(6, 2), true},  // vrenk's own 2 decimals in 6 columns
      {{0.0f, 1000.0f}, Layout::fixed(8, 2), true},                // does not fit 6 columns: 8
      {{-99.99f}, Layout::fixed(6, 2), true},
      {{-100.0f}, Layout::fixed(8, 2), true},
      {{0.125f, 3.5f}, Layout::fixed(8, 3), true},  // 3 decimals
      {{0.1234f}, Layout::fixed(7, 4), true},
      {{0.123456f}, Layout::fixed(9, 6), true},
      {{0.1234567f}, Layout::fixed(9, 6), false},          // no layout holds it exactly: the most precise
      {{0.1234567f, 500.0f}, Layout::fixed(8, 3), false},  // ... that holds every value
      {{1.0e9f}, Layout::exponent(12, 6), false},          // beyond every fixed layout
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    ValueLayoutChoice choice;
    for (const float v : c.values) choice.add(v);
    EXPECT_TRUE(choice.layout() == c.layout);
    EXPECT_EQ(choice.exact(), c.exact);
  }
}

// A frame taken at once (four values at a time where most frames end) chooses as its
// values taken one by one, zeros skipped; frames in sequence carry what came before.
TEST(value_layout_choice, a_frame_at_once_chooses_as_its_values_one_by_one) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::vector<std::vector<float>>> sequences = {
      {{0, 1.25f, 12.5f, 999.99f, -3.5f, 0, 0, 0.01f, 7}},
      {{0, 0, 0, 0}, {}, {99.99f, -99.99f, 0.5f}},
      {{1.25f, 2, 3, 4, 0.125f, 6, 7, 8}},     // 3 decimals among the values taken four at a time
      {{1.25f, 2, 3, 4, 5, 6, 7, 8, 0.125f}},  // ... and in the rest
      {{0.5f, 0.25f}, {0.01f, 0.02f, 0.03f, 0.04f, 0.05f}, {0.001f, 1, 1, 1, 1}, {0.5f, 1000, 1, 1, 1}},
      {{1, 2, 3, 1.0e17f, 5}},  // beyond the rounding of the fast path
      {{1, 2, 3, -1.0e9f}},     // beyond every fixed layout
      {{1, 2, -0.0f, 4, inf, 0.3f}},
      {{1, 2, 3, 4, -100, 1, 1, 1}},  // extremes that need wider columns, among either
      {{1, 1, 1, 1, 1000}},
      {{1000, 1, 1, 1, 1}},
      {{0.135f, 1, 1, 1}},                               // rounds up at 2 decimals
      {{-0.125f, 1, 1, 1}},                              // rounds towards zero
      {{0, 0, 0, 0, 0, 0.135f, 0, 0}, {0, 0, 0, 1000}},  // among zeros
      {{1, 2, 3, std::nanf("")}},
      {{0.1234567f, 1, 2, 3}, {100, 200, 300, 400}},
  };
  for (const auto& frames : sequences) {
    ValueLayoutChoice at_once, one_by_one;
    for (const std::vector<float>& frame : frames) {
      SCOPED_TRACE(testing::PrintToString(frame));
      at_once.add(frame.data(), frame.size());
      for (const float v : frame)
        if (v != 0.0f) one_by_one.add(v);
      ASSERT_TRUE(at_once.layout() == one_by_one.layout());
      ASSERT_EQ(at_once.describe(), one_by_one.describe());
    }
  }
}

}  // namespace
}  // namespace vrenk::convert
