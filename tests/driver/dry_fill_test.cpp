// The fill of dry cell-days on small grids whose filled values are worked out by hand.
#include "driver/dry_fill.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace vrenk {
namespace {

TEST(dry_fill, methods_as_the_option_gives_them) {
  struct Case {
    const char* text;
    FillMethod::Kind kind;
    double radius;
    const char* named;  // as the header names it
  };
  const Case cases[] = {
      {"none", FillMethod::Kind::none, 3, "none"},
      {"uniform", FillMethod::Kind::uniform, 3, "uniform"},
      {"neighbours", FillMethod::Kind::neighbours, 3, "neighbours:3"},
      {"neighbours:1", FillMethod::Kind::neighbours, 1, "neighbours:1"},
      {"neighbours:1.5", FillMethod::Kind::neighbours, 1.5, "neighbours:1.5"},
      {"neighbours:03.50", FillMethod::Kind::neighbours, 3.5, "neighbours:3.5"},
      {"neighbours:50", FillMethod::Kind::neighbours, 50, "neighbours:50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FillMethod method = parse_fill_method(c.text);
    EXPECT_EQ(method.kind, c.kind);
    EXPECT_EQ(method.radius, c.radius);
    EXPECT_EQ(method.text(), c.named);
  }
}

TEST(dry_fill, unknown_methods_and_bad_radii_are_refused) {
  const std::string unknown = "\": expected none, uniform, neighbours or neighbours:R";
  const std::string bad_radius = ": R must be a number of cells from 1 to 50, written with digits (3, 1.5)";
  const std::map<std::string, std::string> cases = {
      {"", "unknown --fill-dry method \"" + unknown},
      {"Uniform", "unknown --fill-dry method \"Uniform" + unknown},
      {"neighbour", "unknown --fill-dry method \"neighbour" + unknown},
      {"neighbours3", "unknown --fill-dry method \"neighbours3" + unknown},
      {"uniform:3", "unknown --fill-dry method \"uniform:3" + unknown},
      {"neighbours:", "--fill-dry=neighbours:" + bad_radius},
      {"neighbours:0", "--fill-dry=neighbours:0" + bad_radius},
      {"neighbours:0.99", "--fill-dry=neighbours:0.99" + bad_radius},
      {"neighbours:50.5", "--fill-dry=neighbours:50.5" + bad_radius},
      {"neighbours:-1", "--fill-dry=neighbours:-1" + bad_radius},
      {"neighbours:+3", "--fill-dry=neighbours:+3" + bad_radius},
      {"neighbours:3.", "--fill-dry=neighbours:3." + bad_radius},
      {"neighbours:.5", "--fill-dry=neighbours:.5" + bad_radius},
      {"neighbours:1e1", "--fill-dry=neighbours:1e1" + bad_radius},
      {"neighbours:3:4", "--fill-dry=neighbours:3:4" + bad_radius},
      {"neighbours: 3", "--fill-dry=neighbours: 3" + bad_radius},
      {"neighbours:nan", "--fill-dry=neighbours:nan" + bad_radius},
      {"neighbours:inf", "--fill-dry=neighbours:inf" + bad_radius},
      {"neighbours:0000000000003", "--fill-dry=neighbours:0000000000003" + bad_radius},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      parse_fill_method(text);
      ADD_FAILURE() << "accepted";
    } catch (const FillMethodError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// One day on a small grid: the hourly frames by hour of the day (hours absent have no
// frame), the daily frame; what the merge gives after the fill, by hour and cell.
struct Day {
  std::int32_t rows = 1;
  std::int32_t cols = 1;
  std::map<int, std::vector<float>> hourly;
  std::vector<float> daily;
};

struct Merged {
  std::map<int, std::vector<float>> hourly;  // the day's merged values, the hours that have a frame
  FillCounts counts;
};

// Runs the fill on a day as the merge does at the day's end, and scales the day's values
// as the merge then does: by the daily value over the hourly sum where that is above 0.
Merged fill_and_merge(DryFill& fill, Day day) {
  const auto cells = static_cast<std::size_t>(day.rows * day.cols);
  fill.allocate(day.rows, day.cols);
  fill.start_day();
  std::vector<float> sum(cells, 0.0f);
  FillDay view;
  view.rows = day.rows;
  view.cols = day.cols;
  for (auto& [hour, values] : day.hourly) {
    fill.add_frame(hour, values.data(), sum.data());
    view.slots[static_cast<std::size_t>(hour)] = values.data();
  }
  view.hourly_sum = sum.data();
  view.daily = day.daily.data();
  Merged merged;
  merged.counts = fill.fill_day(view);
  for (auto& [hour, values] : day.hourly) {
    std::vector<float> out(cells);
    for (std::size_t i = 0; i < cells; ++i) out[i] = values[i] * (sum[i] > 0 ? day.daily[i] / sum[i] : 1.0f);
    merged.hourly[hour] = out;
  }
  return merged;
}

DryFill fill_with(const char* method) {
  DryFill fill;
  fill.set_method(parse_fill_method(method));
  return fill;
}

// The merged values of one cell, hour by hour, for the hours that have a frame.
std::vector<float> cell_hours(const Merged& merged, std::size_t cell) {
  std::vector<float> values;
  for (const auto& [hour, frame] : merged.hourly) values.push_back(frame[cell]);
  return values;
}

void expect_values(const std::vector<float>& got, const std::vector<float>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], expected[k], 1e-5) << "hour index " << k;
}

// A row of 7 cells: wet cell A in column 1 (1 mm at hours 1 and 2), dry cell D in column 2
// with a daily 10 mm, wet cell B in column 4 (2 mm at hour 3), wet cell C in column 7
// (3 mm at hour 4); columns 3, 5 and 6 are dry with no daily rain. Hours 1 to 4 have
// frames, the others none.
Day row_of_seven() {
  Day day;
  day.cols = 7;
  day.hourly[1] = {1, 0, 0, 0, 0, 0, 0};
  day.hourly[2] = {1, 0, 0, 0, 0, 0, 0};
  day.hourly[3] = {0, 0, 0, 2, 0, 0, 0};
  day.hourly[4] = {0, 0, 0, 0, 0, 0, 3};
  day.daily = {4, 10, 0, 6, 0, 0, 9};
  return day;
}

TEST(dry_fill, a_dry_cell_takes_the_timing_of_its_wet_neighbours_weighted_by_distance) {
  struct Case {
    const char* method;
    std::vector<float> dry_cell;  // D's merged values, hours 1 to 4
    std::int64_t by_neighbours, by_grid_mean;
  };
  const Case cases[] = {
      // A at 1 cell (weight 1): 0.5, 0.5 at hours 1 and 2.
      {"neighbours:1", {5, 5, 0, 0}, 1, 0},
      {"neighbours:1.5", {5, 5, 0, 0}, 1, 0},
      // A at 1 cell, B at 2 cells (weight 1/4): (0.5, 0.5, 0.25) / 1.25 = 0.4, 0.4, 0.2.
      {"neighbours:2", {4, 4, 2, 0}, 1, 0},
      // And C at 5 cells (weight 1/25): (0.5, 0.5, 0.25, 0.04) / 1.29.
      {"neighbours:5", {10 * 0.5f / 1.29f, 10 * 0.5f / 1.29f, 10 * 0.25f / 1.29f, 10 * 0.04f / 1.29f}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    DryFill fill = fill_with(c.method);
    const Merged merged = fill_and_merge(fill, row_of_seven());
    expect_values(cell_hours(merged, 1), c.dry_cell);
    // The wet cells keep their own timing; dry cells without daily rain stay 0.
    expect_values(cell_hours(merged, 0), {2, 2, 0, 0});
    expect_values(cell_hours(merged, 3), {0, 0, 6, 0});
    expect_values(cell_hours(merged, 2), {0, 0, 0, 0});
    EXPECT_EQ(merged.counts.by_neighbours, c.by_neighbours);
    EXPECT_EQ(merged.counts.by_grid_mean, c.by_grid_mean);
    EXPECT_EQ(merged.counts.by_uniform, 0);
    EXPECT_EQ(merged.counts.filled_mm, 10);
    EXPECT_EQ(merged.counts.daily_mm, 29);
  }
}

TEST(dry_fill, without_a_wet_cell_within_reach_the_grids_mean_timing_then_uniform) {
  // A row of 7 cells, wet in column 1 (1 mm at hours 1 and 2) and column 7 (2 and 3 mm at
  // hours 3 and 4); dry cell D in column 4 has no wet cell within 1 cell. The grid's wet
  // cells give, hour by hour, 1, 1, 2 and 3 mm of 7: D gets its 10 mm in those shares.
  Day day;
  day.cols = 7;
  day.hourly[1] = {1, 0, 0, 0, 0, 0, 0};
  day.hourly[2] = {1, 0, 0, 0, 0, 0, 0};
  day.hourly[3] = {0, 0, 0, 0, 0, 0, 2};
  day.hourly[4] = {0, 0, 0, 0, 0, 0, 3};
  day.daily = {4, 0, 0, 10, 0, 0, 9};
  DryFill fill = fill_with("neighbours:1");
  Merged merged = fill_and_merge(fill, day);
  expect_values(cell_hours(merged, 3), {10.0f / 7, 10.0f / 7, 20.0f / 7, 30.0f / 7});
  EXPECT_EQ(merged.counts.by_grid_mean, 1);

  // No hourly rain anywhere: uniform over the hours that have a frame, 1 to 4.
  for (auto& [hour, values] : day.hourly) values.assign(7, 0.0f);
  merged = fill_and_merge(fill, day);
  for (const std::size_t cell : {0u, 3u, 6u}) {
    SCOPED_TRACE(cell);
    const float quarter = day.daily[cell] / 4;
    expect_values(cell_hours(merged, cell), {quarter, quarter, quarter, quarter});
  }
  EXPECT_EQ(merged.counts.by_uniform, 3);
  EXPECT_EQ(merged.counts.by_neighbours + merged.counts.by_grid_mean, 0);

  // A cell with a value below 0 lends no timing to the grid's either, though its sum is
  // above 0: the grid's timing is that of cell 1 alone, all at hour 1.
  Day mixed;
  mixed.cols = 5;
  mixed.hourly[1] = {1, -1, 0, 0, 0};
  mixed.hourly[2] = {0, 3, 0, 0, 0};
  mixed.daily = {1, 2, 0, 0, 4};
  merged = fill_and_merge(fill, mixed);
  expect_values(cell_hours(merged, 4), {4, 0});
  EXPECT_EQ(merged.counts.by_grid_mean, 1);

  // The uniform method, with rain about.
  DryFill uniform = fill_with("uniform");
  merged = fill_and_merge(uniform, row_of_seven());
  expect_values(cell_hours(merged, 1), {2.5, 2.5, 2.5, 2.5});
  expect_values(cell_hours(merged, 0), {2, 2, 0, 0});
  EXPECT_EQ(merged.counts.by_uniform, 1);
}

TEST(dry_fill, what_is_not_filled) {
  Day day;
  day.cols = 6;
  // 0: a missing code in the daily field, 1: a negative hourly value cancelled by a
  // positive one, 2: a negative hourly value alone, 3: a hourly value that is not a
  // number, 4: dry with daily 0, 5: dry and filled.
  day.hourly[5] = {0, -1, 0, nan, 0, 0};
  day.hourly[6] = {0, 1, -0.5f, 0, 0, 0};
  day.daily = {-999, 3, 3, 3, 0, 2};
  DryFill fill = fill_with("neighbours:3");
  Merged merged = fill_and_merge(fill, day);
  expect_values(cell_hours(merged, 0), {0, 0});
  expect_values(cell_hours(merged, 1), {-1, 1});  // kept as they are, as without the fill
  expect_values(cell_hours(merged, 2), {0, -0.5f});
  expect_values(cell_hours(merged, 4), {0, 0});
  // Cell 5 finds no wet cell (those with negative values lend no timing): uniform.
  expect_values(cell_hours(merged, 5), {1, 1});
  EXPECT_EQ(merged.counts.invalid, 3);
  EXPECT_EQ(merged.counts.by_uniform, 1);
  EXPECT_EQ(merged.counts.filled(), 1);
  EXPECT_EQ(merged.counts.daily_mm, 11);  // the daily values above 0

  // A day without any hourly frame: nothing can carry the amounts.
  day.hourly.clear();
  merged = fill_and_merge(fill, day);
  EXPECT_EQ(merged.counts.no_frame, 4);
  EXPECT_EQ(merged.counts.filled(), 0);
}

TEST(dry_fill, a_filled_cell_lends_no_timing_and_the_event_counts_add_up) {
  // Two dry cells side by side between a cell wet at hour 1 and one wet at hour 3: the
  // second dry cell, filled after the first, takes the timing of its wet neighbour only,
  // not the first one's filled timing.
  Day day;
  day.cols = 4;
  day.hourly[1] = {1, 0, 0, 0};
  day.hourly[2] = {0, 0, 0, 0};
  day.hourly[3] = {0, 0, 0, 2};
  day.daily = {1, 6, 3, 2};
  DryFill fill = fill_with("neighbours:1");
  Merged merged = fill_and_merge(fill, day);
  expect_values(cell_hours(merged, 1), {6, 0, 0});
  expect_values(cell_hours(merged, 2), {0, 0, 3});
  EXPECT_EQ(fill.event_counts().by_neighbours, 2);
  merged = fill_and_merge(fill, day);
  EXPECT_EQ(fill.event_counts().by_neighbours, 4);
  EXPECT_EQ(fill.event_counts().filled_mm, 18);
  EXPECT_EQ(fill.event_counts().daily_mm, 24);
  fill.start_event();
  EXPECT_EQ(fill.event_counts().filled(), 0);

  // With no method, nothing changes.
  DryFill none;
  merged = fill_and_merge(none, day);
  expect_values(cell_hours(merged, 1), {0, 0, 0});
  EXPECT_EQ(merged.counts.daily_mm, 0);
}

}  // namespace
}  // namespace vrenk
