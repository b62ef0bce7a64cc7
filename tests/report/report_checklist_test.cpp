// The checklist on small projects whose every line is known by hand: each case breaks one
// thing a hydrologist meets in practice, vrenk runs on it, and the report's checklist
// (colour and figure), its summary.csv and its day table are compared with what a person
// worked out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/fixture_project.hpp"
#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using test::FixtureFrame;
using test::FixtureProject;
using test::january_stamp;

// A 2 x 2 grid (cells r1c1, r1c2, r2c1, r2c2), an event from 2018-01-01. A day of hourly
// rain at hours 1 to 3: sums 4, 0, 4 and 4; cell r1c2 stays dry.
std::vector<FixtureFrame> hourly_day(int day, int first_hour = 1) {
  return {{january_stamp(day, first_hour), {1, 0, 1, 1}},
          {january_stamp(day, first_hour + 1), {1, 0, 1, 1}},
          {january_stamp(day, first_hour + 2), {2, 0, 2, 2}}};
}

// A whole day of hourly frames, as a complete series gives it: the rain of `hourly_day` at
// hours 1 to 3, then dry frames up to 00:00 of the next day.
std::vector<FixtureFrame> whole_hourly_day(int day) {
  std::vector<FixtureFrame> frames = hourly_day(day);
  for (int hour = 4; hour <= 24; ++hour) frames.push_back({january_stamp(day + hour / 24, hour % 24), {0, 0, 0, 0}});
  return frames;
}

void base_project(FixtureProject& project) {
  project.write_event(2018, 1, 1);
  project.write_pdl(2, 2);
}

std::vector<FixtureFrame> joined(std::vector<FixtureFrame> a, const std::vector<FixtureFrame>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Replaces the first `from` after the text `after` in a file of the project.
void replace_in(const FixtureProject& project, const std::string& name, const std::string& after,
                const std::string& from, const std::string& to) {
  std::string text = test::read_file(project.path() / name);
  const std::size_t at = text.find(from, text.find(after));
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  test::write_file(project.path() / name, text);
}

// Two days of rain with a daily frame each; the second daily frame gets a bad value in its
// row 2, value 2 (line 19 of the file), so that vrenk stops when it is due, at hour 25.
void two_days_then_bad_row(FixtureProject& project, bool complete_run_first,
                           const std::vector<float>& first_daily = {4, 0, 4, 4}) {
  base_project(project);
  project.write_r2c("radcl/hourly_met.r2c", 2, 2, joined(hourly_day(1), hourly_day(2)));
  project.write_r2c("radcl/daily_met.r2c", 2, 2,
                    {{january_stamp(1, 1), first_daily}, {january_stamp(2, 1), {4, 0, 4, 4}}});
  if (complete_run_first) {
    ASSERT_EQ(test::run_program(project.path()).exit_status, 0);
  }
  replace_in(project, "radcl/daily_met.r2c", "\"2018/01/02", "\n 4.000 4.000", "\n 4.000 4.0x0");
}

struct Case {
  const char* name;
  std::function<void(FixtureProject&)> setup;
  int vrenk_status;
  std::function<void(FixtureProject&)> after_run;  // spoils what vrenk wrote
  // The checklist's states in the order of its lines: output, frames_read, days_line_up,
  // negative_values, hourly_rain_removed, undistributed, filled, ratios, asterisks, day_sums.
  std::vector<std::string> states;
  std::map<std::string, std::string> figures;     // by line id: the figure, exactly
  std::map<std::string, std::string> what_to_do;  // by line id: what the page says to do
  std::vector<std::string> days;                  // the first rows of daily_balance.csv
  std::vector<std::string> page_words = {};       // words elsewhere on the page
  // The states of the lines on the inputs' series (`kSeriesIds`): green unless given.
  std::map<std::string, std::string> series_states = {};
};

const std::vector<std::string> kIds = {
    "output",        "frames_read", "days_line_up", "negative_values", "hourly_rain_removed",
    "undistributed", "filled",      "ratios",       "asterisks",       "day_sums"};

// The lines on the inputs' series against the run: the hourly frames of each day, the
// inputs' grids, and their stamps against the event's period.
const std::vector<std::string> kSeriesIds = {"hourly_frames_per_day", "grids", "stamps_in_period"};

const char* const kGreenSums =
    "Largest difference 0.000 mm, within the rounding of the output's two decimals (up to 0.005 mm per frame "
    "written that day).";
const char* const kBaseDay = "1,1,2018-01-01,1,3,3,ok,3,3,3,12,12,12,0,0,0,0,0,3,1,1,1,0,0,0,0,0,0,0,0,0,0";
const char* const kRestamp =
    "Stamp each daily frame with the stamp of the first hourly frame of the day it covers (%s here, not %s), as "
    "\"Getting your data through\" in the README explains.";

std::string restamp(const char* hourly, const char* daily) {
  char text[400];
  std::snprintf(text, sizeof text, kRestamp, hourly, daily);
  return text;
}

std::vector<Case> cases() {
  return {
      {"all_green",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"output", "3 output frames read; every day with rain to distribute has its frames."},
        {"frames_read", "All 3 hourly frames and 1 daily frame read."},
        {"days_line_up", "Hourly frames from 01:00, daily frames stamped 01:00."},
        {"negative_values", "No value below 0 in the 4 input frames read."},
        {"hourly_rain_removed", "The merge scaled no hourly rain to 0."},
        {"undistributed", "Every daily amount had hourly rain to be spread over."},
        {"ratios", "0 of 3 cell-days (0.0 %) outside 0.5 to 1.5, 0 (0.0 %) outside 0.2 to 2.0."},
        {"asterisks", "Every output value read fits its field."},
        {"day_sums", kGreenSums}},
       {},
       {kBaseDay}},
      {"missing_code_in_a_dry_cell",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, -999, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "red", "green", "green", "green", "green", "green", "green"},
       {{"negative_values",
         "radcl/daily_met.r2c: 1 value below 0 (a missing-value code), the smallest -999; the first, -999, in "
         "frame 1 (2018/01/01 01:00), row 1, column 2."},
        {"undistributed", "Every daily amount had hourly rain to be spread over."}},
       {{"negative_values",
         "Replace the missing-value codes before the merge (by 0, or by values filled in from neighbouring gauges): "
         "vrenk takes -999 as a value like any other, so a daily -999 under hourly rain makes the merged hours "
         "negative."}},
       // The -999 is in the daily sum, but never undistributed: the share stays 0.
       {"1,1,2018-01-01,1,3,3,ok,-246.75,3,3,-987,12,12,0,0,0,0,0,3,1,1,1,0,0,0,0,0,1,0,0,0,0"}},
      {"missing_code_in_a_wet_cell",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, -999, 4}}});
       },
       0,
       nullptr,
       // The merge scales hourly 1, 1, 2 by -999/4: -249.75, -249.75, -499.5 fit no field.
       {"green", "green", "green", "red", "green", "green", "green", "green", "red", "green"},
       {{"negative_values",
         "radcl/daily_met.r2c: 1 value below 0 (a missing-value code), the smallest -999; the first, -999, in "
         "frame 1 (2018/01/01 01:00), row 2, column 1."},
        {"asterisks",
         "3 values of radcl/merged_met.r2c written as asterisks; the first in frame 1 (2018/01/01 01:00), row 2, "
         "column 1."},
        {"ratios", "0 of 2 cell-days (0.0 %) outside 0.5 to 1.5, 0 (0.0 %) outside 0.2 to 2.0."},
        {"day_sums", kGreenSums}},
       {},
       {"1,1,2018-01-01,1,3,3,ok,-247.75,3,2,-991,12,8,0,0,0,0,0,2,1,1,1,0,0,0,0,0,1,0,3,0,0"}},
      // An hourly frame of -1 over the grid (a missing-value code) at 04:00: its merged values are
      // -4/3 (ratio 4/3 where the day's hourly sum is 4 - 1 = 3) and -1 (r1c2, whose sum is -1),
      // none above 0, so vrenk writes no frame for it. The written hours of r1c1 are 1, 1 and 2
      // times 4/3: 5.33 mm against the daily 4. The output is vrenk's own; the input is at fault.
      {"hourly_frame_of_minus_1",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, joined(hourly_day(1), {{january_stamp(1, 4), {-1, -1, -1, -1}}}));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "red", "green", "green", "green", "green", "green", "amber"},
       {{"negative_values",
         "radcl/hourly_met.r2c: 4 values below 0, the smallest -1; the first, -1, in frame 4 (2018/01/01 04:00), "
         "row 1, column 1."},
        {"ratios", "0 of 3 cell-days (0.0 %) outside 0.5 to 1.5, 0 (0.0 %) outside 0.2 to 2.0."},
        {"day_sums",
         "Largest difference 0.003 mm (2018-01-01), within the rounding of the output's two decimals (up to 0.005 mm "
         "per frame written that day). 1 day of vrenk's output sums to other than the daily value, by up to 1.33 mm "
         "(2018-01-01): hourly frames with no value above 0 count in the day's hourly sum, but vrenk writes no frame "
         "without a value above 0, so their share of the daily value is not in the output."}},
       {{"day_sums",
         "Replace the values below 0 of the hourly input (see the negative values line), then run vrenk again."}},
       // Output sums of single-precision 1.33, 1.33 and 2.67, as the table writes them.
       {"1,1,2018-01-01,1,4,3,ok,3,2,3.997499942779541,12,8,15.989999771118164,0,0,0,0,0,3,1.3333334,1.3333334,"
        "1.3333334,0,0,0.003333449363708496,0,0,0,0,0,0,0"},
       {},
       // Four hourly frames, the last without rain: a series that ends inside its day.
       {{"hourly_frames_per_day", "amber"}}},
      // An output frame with values above 0 taken out after the run: vrenk wrote it, so the
      // day's sums must still be the daily values, and they are not (r1c1: 1 + 2 against 4).
      {"output_frame_with_rain_removed_after_the_run",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       [](FixtureProject& p) {
         const auto output = p.path() / "radcl" / "merged_met.r2c";
         std::string text = test::read_file(output);
         const std::size_t from = text.find(":Frame         2");
         ASSERT_NE(from, std::string::npos);
         text.erase(from, text.find(":Frame", from + 1) - from);
         test::write_file(output, text);
       },
       {"green", "green", "green", "green", "green", "green", "green", "green", "green", "red"},
       {{"day_sums",
         "1 day differs by more than the rounding of the output's two decimals (0.005 mm per frame written that day), "
         "the most by 1.000 mm (2018-01-01)."}},
       {{"day_sums", "The output was not made from these inputs, or was changed afterwards: run vrenk again."}},
       {}},
      // A daily file in inches over hourly mm: daily 0.16 over hourly sums of 4, ratio 0.04 in
      // every cell-day, within 2 % of 1/25.4.
      {"daily_input_in_inches",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {0.16f, 0, 0.16f, 0.16f}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "green", "green", "green", "red", "green", "green"},
       {{"ratios",
         "3 of 3 cell-days (100.0 %) outside 0.5 to 1.5, 3 (100.0 %) outside 0.2 to 2.0. The median ratio, 0.0400, is "
         "near 1/25.4: the daily values look like inches and the hourly like mm."}},
       {{"ratios", "Bring both inputs to mm before the merge: multiply the daily values by 25.4."}},
       {}},
      // Hourly values in metres (ERA5's tp as it comes) under daily mm: ratio 1000.
      {"hourly_input_in_metres",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2,
                     {{january_stamp(1, 1), {0.001f, 0, 0.001f, 0.001f}},
                      {january_stamp(1, 2), {0.001f, 0, 0.001f, 0.001f}},
                      {january_stamp(1, 3), {0.002f, 0, 0.002f, 0.002f}}});
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "green", "green", "green", "red", "green", "green"},
       {{"ratios",
         "3 of 3 cell-days (100.0 %) outside 0.5 to 1.5, 3 (100.0 %) outside 0.2 to 2.0. The median ratio, 1000, is "
         "near 1000: the daily values look like mm and the hourly like metres (as ERA5's tp is)."}},
       {{"ratios", "Bring both inputs to mm before the merge: multiply the hourly values by 1000."}},
       {}},
      {"a_day_without_a_daily_frame",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2,
                     joined(hourly_day(1), {{january_stamp(2, 1), {1, 1, 1, 1}},
                                            {january_stamp(2, 2), {1, 1, 1, 1}},
                                            {january_stamp(2, 3), {1, 1, 1, 1}}}));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "red", "green", "green", "green", "green", "green"},
       {{"hourly_rain_removed",
         "3.00 mm (grid mean, 50.0 % of the hourly rain) scaled to 0: 3.00 mm on 1 day without a daily frame."}},
       {{"hourly_rain_removed", "Supply the missing daily frames, or end the event before the days without one."}},
       {kBaseDay, "1,2,2018-01-02,0,3,0,ok,0,3,0,0,12,0,0,0,,0,4,0,,,,0,0,0,12,3,0,0,0,0,0"}},
      {"all_daily_values_zero",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {0, 0, 0, 0}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "red", "green", "green", "green", "green", "green"},
       {{"output", "0 output frames read; every day with rain to distribute has its frames."},
        {"hourly_rain_removed",
         "3.00 mm (grid mean, 100.0 % of the hourly rain) scaled to 0: 3.00 mm in 3 cell-days whose daily value "
         "is 0, on 1 day."},
        {"ratios", "No cell-day had both daily and hourly rain."},
        {"day_sums", "No day had rain to distribute: vrenk wrote no output frame."}},
       {{"hourly_rain_removed",
         "Check that the gauge analysis covers the cells with a daily 0 under hourly rain (a 0 may stand for no "
         "data)."}},
       {"1,1,2018-01-01,1,3,0,ok,0,3,0,0,12,0,0,0,,0,3,0,,,,0,0,0,12,3,0,0,0,0,0"}},
      {"daily_frames_stamped_12",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, joined(hourly_day(1), hourly_day(2)));
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(1, 12), {4, 0, 4, 4}}, {january_stamp(2, 12), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       // Hour 1 is the daily 12:00: the second hourly frame (02:00) is due at hour -9.
       {"green", "red", "red", "green", "green", "red", "green", "red", "green", "green"},
       {{"frames_read",
         "5 of 6 frames of radcl/hourly_met.r2c not read: the next, stamped 2018/01/01 02:00, was due at hour -9, "
         "which had passed when it was reached at hour 1 (hour already passed: its frames are lost)."},
        {"days_line_up",
         "The hourly frames start at 01:00, the daily frames are stamped 12:00: each gauge day is merged with hourly "
         "frames 11 hours later than the day it covers."},
        {"undistributed",
         "3.00 mm (grid mean, 50.0 % of the daily rain) in 3 cell-days without hourly rain; the merge keeps the "
         "hourly 0 there. Hourly frames that were not read count as no rain (see above)."},
        {"ratios", "3 of 3 cell-days (100.0 %) outside 0.5 to 1.5, 3 (100.0 %) outside 0.2 to 2.0."},
        {"hourly_frames_per_day",
         "Not counted from 2018-01-01 on: the hourly frames from there on were not read (the line above)."}},
       {{"frames_read", restamp("01:00", "12:00")},
        {"days_line_up",
         "Stamp each daily frame with the stamp of the first hourly frame of the day it covers "
         "(01:00 here)."},
        {"undistributed", "Get every hourly frame read first (the line above)."},
        {"hourly_frames_per_day", "Get every hourly frame read first (the line above)."}},
       {"1,1,2018-01-01,1,1,1,ok,3,0.75,3,12,3,12,0,0,0,0,0,3,4,4,4,3,3,0,0,0,0,0,0,0,0",
        "1,2,2018-01-02,1,0,0,ok,3,0,0,12,0,0,3,12,1,3,0,0,,,,0,0,0,0,0,0,4,0,0,0"},
       {},
       // Frames lost from the first day on: no day's frames are counted.
       {{"hourly_frames_per_day", "amber"}}},
      {"hourly_frames_from_00",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1, 0));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "red", "red", "green", "green", "green", "green", "red", "green", "green"},
       {{"frames_read",
         "2 of 3 frames of radcl/hourly_met.r2c not read: the next, stamped 2018/01/01 01:00, was due at hour 1, "
         "the hour in which the frame before it was read: a file gives one frame an hour (hour already passed: its "
         "frames are lost)."},
        {"days_line_up",
         "The hourly frames start at 00:00, the daily frames are stamped 01:00: each gauge day is merged with hourly "
         "frames 1 hour later than the day it covers."}},
       {{"frames_read", restamp("00:00", "01:00")}},
       {"1,1,2018-01-01,1,1,1,ok,3,0.75,3,12,3,12,0,0,0,0,0,3,4,4,4,3,3,0,0,0,0,0,0,0,0"},
       {},
       {{"hourly_frames_per_day", "amber"}}},
      // Day 1 is hours 1 to 24, counted from the daily file's first stamp: with daily frames
      // stamped 00:00 each gauge day takes the hourly frames stamped 00:00 to 23:00 (the
      // 02:00 frame is due at hour 3), one hour before its own 01:00 to 24:00.
      {"daily_frames_stamped_00",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, joined(hourly_day(1), hourly_day(2)));
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(1, 0), {4, 0, 4, 4}}, {january_stamp(2, 0), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "red", "green", "green", "green", "green", "green", "green", "green"},
       {{"frames_read", "All 6 hourly frames and 2 daily frames read."},
        {"days_line_up",
         "The hourly frames start at 01:00, the daily frames are stamped 00:00: each gauge day is merged with hourly "
         "frames 1 hour earlier than the day it covers."}},
       {{"days_line_up",
         "Stamp each daily frame with the stamp of the first hourly frame of the day it covers (01:00 here)."}},
       {kBaseDay, "1,2,2018-01-02,1,3,3,ok,3,3,3,12,12,12,0,0,0,0,0,3,1,1,1,0,0,0,0,0,0,0,0,0,0"}},
      // A gauge day read from 20:00 the evening before: merged with 20:00 to 19:00, five
      // hours before the day it covers (the 02:00 frame is due at hour 7).
      {"daily_frames_stamped_20_the_day_before",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, joined(hourly_day(1), hourly_day(2)));
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{"2017/12/31 20:00:00.000", {4, 0, 4, 4}}, {january_stamp(1, 20), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "red", "green", "green", "green", "green", "green", "green", "green"},
       {{"frames_read", "All 6 hourly frames and 2 daily frames read."},
        {"days_line_up",
         "The hourly frames start at 01:00, the daily frames are stamped 20:00: each gauge day is merged with hourly "
         "frames 5 hours earlier than the day it covers."}},
       {{"days_line_up",
         "Stamp each daily frame with the stamp of the first hourly frame of the day it covers (01:00 here)."}},
       {kBaseDay, "1,2,2018-01-02,1,3,3,ok,3,3,3,12,12,12,0,0,0,0,0,3,1,1,1,0,0,0,0,0,0,0,0,0,0"}},
      // Both inputs go on into 2019: the frames are harmless, and the advice is given once.
      {"frames_after_the_event_in_both_files",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, joined(hourly_day(1), {{"2019/01/01 01:00:00.000", {1, 1, 1, 1}}}));
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(1, 1), {4, 0, 4, 4}}, {"2019/01/01 01:00:00.000", {1, 1, 1, 1}}});
       },
       0,
       nullptr,
       {"green", "amber", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"frames_read",
         "1 of 4 frames of radcl/hourly_met.r2c not read: the next, stamped 2019/01/01 01:00, is due at hour 8761, "
         "after the event's last hour 8760. 1 of 2 frames of radcl/daily_met.r2c not read: the next, stamped "
         "2019/01/01 01:00, is due at hour 8761, after the event's last hour 8760."}},
       {{"frames_read",
         "Harmless when intended; to merge the later frames, chain an event that starts after this one (see the "
         "README)."}},
       {kBaseDay}},
      {"stopped_by_a_bad_row_beside_an_older_output",
       [](FixtureProject& p) { two_days_then_bad_row(p, true); },
       1,
       nullptr,
       {"red", "amber", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"output",
         "The inputs cannot be read past event 1, hour 25 (2018-01-02, hour 1 of the day), where vrenk stops too: "
         "radcl/daily_met.r2c, line 19: row 2 of frame 2, value 2, '4.0x0', is not a number. "
         "radcl/merged_met.r2c.partial holds 3 frames, the last read stamped 2018/01/01 03:00. radcl/merged_met.r2c "
         "beside it is the output of an earlier run, not of this one. 364 days from the stop on are marked not_read "
         "in daily_balance.csv. The model clock in debug/vrenk_debug.txt got to 2018-01-02, hour 1."},
        {"frames_read",
         "3 of 6 frames of radcl/hourly_met.r2c not read: the run stopped before they were due. 1 of 2 frames of "
         "radcl/daily_met.r2c not read: the run stopped before they were due."}},
       {{"output", "Mend the daily input radcl/daily_met.r2c at the place named, then run vrenk again."},
        {"frames_read", "They follow from the stop: see the first line."}},
       {kBaseDay, "1,2,2018-01-02,0,0,0,not_read,,,,,,,,,,,,,,,,,,,,,,,,,"}},
      {"stopped_by_a_bad_row",
       [](FixtureProject& p) { two_days_then_bad_row(p, false); },
       1,
       nullptr,
       {"red", "amber", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"output",
         "The inputs cannot be read past event 1, hour 25 (2018-01-02, hour 1 of the day), where vrenk stops too: "
         "radcl/daily_met.r2c, line 19: row 2 of frame 2, value 2, '4.0x0', is not a number. "
         "radcl/merged_met.r2c.partial holds 3 frames, the last read stamped 2018/01/01 03:00. 364 days from the "
         "stop on are marked not_read in daily_balance.csv. The model clock in debug/vrenk_debug.txt got to "
         "2018-01-02, hour 1."}},
       {},
       {kBaseDay, "1,2,2018-01-02,0,0,0,not_read,,,,,,,,,,,,,,,,,,,,,,,,,"}},
      // Gauge rain in a cell without hourly rain, then a stop: the hourly frames after the
      // stop are not counted as no rain, their days are left out.
      {"stopped_after_a_day_with_undistributed_rain",
       [](FixtureProject& p) {
         two_days_then_bad_row(p, false, {4, 4, 4, 4});
       },
       1,
       nullptr,
       {"red", "amber", "green", "green", "green", "red", "green", "green", "green", "green"},
       {{"undistributed",
         "1.00 mm (grid mean, 25.0 % of the daily rain) in 1 cell-day without hourly rain; the merge keeps the "
         "hourly 0 there."}},
       {{"undistributed",
         "Look at the worst days below: gauge rain that the hourly input missed (its coverage, a gap in its "
         "series) is not in the output."}},
       {"1,1,2018-01-01,1,3,3,ok,4,3,3,16,12,12,1,4,0.25,1,0,3,1,1,1,0,0,0,0,0,0,4,0,0,0"},
       // The dry cell's chart shows the gauge's 4 mm over the day, which the output lacks: 4/24
       // mm/h over the whole axis of 24 hours (946 px from x = 64), whose top is 0.2 mm/h, so
       // from y = 30 + 170 x (1 - 0.1667/0.2) down to the base at 200.
       {"Largest undistributed amount: 4.00 mm of gauge rain on 2018-01-01 with no hourly rain to spread it over "
        "(row 1, column 2)",
        "<rect x=\"64\" y=\"58.33\" width=\"946\" height=\"141.67\" class=\"gauge\"",
        "gauge 4.00 mm on 2018-01-01, not in the output: 0.17 mm/h over its 24 hours"}},
      // The output deleted after the run: no output frame can be read, and the page says so
      // instead of counting the dry days as days with output.
      {"output_removed_after_the_run",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       [](FixtureProject& p) { std::filesystem::remove(p.path() / "radcl" / "merged_met.r2c"); },
       {"red", "green", "green", "green", "green", "green", "green", "green", "green", "amber"},
       {{"output",
         "The output file radcl/merged_met.r2c does not exist. 1 day with rain to distribute has no or partial "
         "output."},
        {"day_sums", "Not checked: no day of output was read."}},
       {{"output", "Run vrenk in the project directory."}},
       {"1,1,2018-01-01,1,3,0,missing,3,3,,12,12,,0,0,0,0,0,3,1,1,1,0,0,,0,0,0,0,0,0,0"},
       {"merged output total (grid mean): no output frame could be read"}},
      // A chain whose second event names a daily file that does not exist and the first
      // event's output as its own: vrenk stops when it opens the daily file, before it writes
      // event 2's output. The page names event 2's files, not event 1's output, and the clock's
      // last hour of 2018 as 2018-12-31, hour 24 (the clock writes it with the next day's date).
      {"second_event_without_its_daily_file",
       [](FixtureProject& p) {
         p.write_event(2018, 1, 1, ":noeventstofollow 1\n# the event that follows\nevent\\second.evt\n");
         p.write_event(2019, 1, 1,
                       ":griddedrainfile radcl\\merged_met.r2c\n:griddedhourlyprecip radcl\\hourly_2.r2c\n"
                       ":griddeddailyprecip radcl\\daily_2.r2c\n",
                       "event/second.evt");
         p.write_pdl(2, 2);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
         p.write_r2c("radcl/hourly_2.r2c", 2, 2,
                     {{"2019/01/01 01:00:00.000", {1, 1, 1, 1}}, {"2019/01/01 02:00:00.000", {1, 1, 1, 1}}});
       },
       1,
       nullptr,
       {"red", "green", "amber", "green", "green", "green", "green", "green", "green", "green"},
       {{"output",
         "The inputs cannot be read past event 2, its start, where vrenk stops too: radcl\\daily_2.r2c: no such "
         "file. Event 2: vrenk stopped before it wrote this event's output radcl\\merged_met.r2c, which holds the "
         "output of event 1. 365 days from the stop on are marked not_read in daily_balance.csv. The model clock in "
         "debug/vrenk_debug.txt got to 2018-12-31, hour 24."},
        {"frames_read", "All 3 hourly frames and 1 daily frame read."},
        {"days_line_up",
         "Event 2: Not checked: the reading stopped at the start of the event, at the daily input "
         "radcl\\daily_2.r2c."}},
       {{"output",
         "Supply the daily input radcl\\daily_2.r2c (or name the right file in the event file), then run vrenk "
         "again."},
        {"days_line_up", "Get both inputs read first (the first line)."}},
       {kBaseDay},
       {"output radcl\\merged_met.r2c (not written: the run stopped before)"}},
      // The chain of three events of the end-to-end fixture (each event file starts 2018-01-01,
      // the clock runs on), with event 2's daily file missing: the page names event 2's daily
      // file and event 2's output, says that event 3 was not reached and gives the clock's last
      // hour as the date a hydrologist reads it.
      {"chain_of_three_without_event_2s_daily_file",
       [](FixtureProject& p) {
         p.write_event(2018, 1, 1,
                       ":noeventstofollow 2\n# the events that follow\nevent\\second.evt\nevent\\third.evt\n");
         p.write_event(2018, 1, 1, ":griddedrainfile radcl\\merged_2.r2c\n:griddeddailyprecip radcl\\daily_2.r2c\n",
                       "event/second.evt");
         p.write_event(2018, 1, 1, ":griddedrainfile radcl\\merged_3.r2c\n", "event/third.evt");
         p.write_pdl(2, 2);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       1,
       nullptr,
       {"red", "green", "amber", "green", "green", "green", "green", "green", "green", "green"},
       {{"output",
         "The inputs cannot be read past event 2, its start, where vrenk stops too: radcl\\daily_2.r2c: no such "
         "file. Event 2: vrenk stopped before it wrote this event's output radcl\\merged_2.r2c. 365 days from the "
         "stop on are marked not_read in daily_balance.csv. Event 3 was not reached. The model clock in "
         "debug/vrenk_debug.txt got to 2018-12-31, hour 24."}},
       {{"output",
         "Supply the daily input radcl\\daily_2.r2c (or name the right file in the event file), then run vrenk "
         "again."}},
       {kBaseDay}},
      // Event 2 writes into event 1's output file and stops at its second day: vrenk closed
      // event 1's output under its name when event 1 ended, and event 2's frames are in
      // NAME.partial. Event 1's output is complete; the partial file is event 2's.
      {"chain_stopped_in_event_2_that_writes_event_1s_file",
       [](FixtureProject& p) {
         p.write_event(2018, 1, 1, ":noeventstofollow 1\n# the event that follows\nevent\\second.evt\n");
         p.write_event(2019, 1, 1,
                       ":griddedrainfile radcl\\merged_met.r2c\n:griddedhourlyprecip radcl\\hourly_2.r2c\n"
                       ":griddeddailyprecip radcl\\daily_2.r2c\n",
                       "event/second.evt");
         p.write_pdl(2, 2);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
         std::vector<FixtureFrame> hourly;
         for (const char* day : {"2019/01/01", "2019/01/02"})
           for (const FixtureFrame& f : hourly_day(1)) hourly.push_back({day + f.stamp.substr(10), f.values});
         p.write_r2c("radcl/hourly_2.r2c", 2, 2, hourly);
         p.write_r2c("radcl/daily_2.r2c", 2, 2,
                     {{"2019/01/01 01:00:00.000", {4, 0, 4, 4}}, {"2019/01/02 01:00:00.000", {4, 0, 4, 4}}});
         replace_in(p, "radcl/daily_2.r2c", "\"2019/01/02", "\n 4.000 4.000", "\n 4.000 4.0x0");
       },
       1,
       nullptr,
       {"red", "amber", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"output",
         "The inputs cannot be read past event 2, hour 25 (2019-01-02, hour 1 of the day), where vrenk stops too: "
         "radcl\\daily_2.r2c, line 19: row 2 of frame 2, value 2, '4.0x0', is not a number. Event 2: "
         "radcl\\merged_met.r2c.partial holds 3 frames, the last read stamped 2019/01/01 03:00. "
         "radcl\\merged_met.r2c beside it holds the output of event 1. 364 days from the stop on are marked "
         "not_read in daily_balance.csv. The model clock in debug/vrenk_debug.txt got to 2019-01-02, hour 1."}},
       {{"output", "Mend the daily input radcl\\daily_2.r2c at the place named, then run vrenk again."}},
       {kBaseDay}},
      // A later event's input whose header cannot be read: the page says what is wrong in the
      // r2c library's words, with the file's line, not in vrenk's stop lines.
      {"bad_header_of_a_later_events_input",
       [](FixtureProject& p) {
         p.write_event(2018, 1, 1, ":noeventstofollow 1\n# the event that follows\nevent/second.evt\n");
         p.write_event(2019, 1, 1,
                       ":griddedrainfile radcl/merged_2.r2c\n:griddedhourlyprecip radcl/hourly_2.r2c\n"
                       ":griddeddailyprecip radcl/daily_met.r2c\n",
                       "event/second.evt");
         p.write_pdl(2, 2);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
         p.write_r2c("radcl/hourly_2.r2c", 2, 2, {{"2019/01/01 01:00:00.000", {1, 1, 1, 1}}});
         replace_in(p, "radcl/hourly_2.r2c", "", ":xCount 2", ":xCount abc");
       },
       1,
       nullptr,
       {"red", "green", "amber", "green", "green", "green", "green", "green", "green", "green"},
       {{"output",
         "The inputs cannot be read past event 2, its start, where vrenk stops too: radcl/hourly_2.r2c, line 8: "
         "':xCount' has 'abc', not a whole number. Event 2: vrenk stopped before it wrote this event's output "
         "radcl/merged_2.r2c. 365 days from the stop on are marked not_read in daily_balance.csv. The model clock in "
         "debug/vrenk_debug.txt got to 2018-12-31, hour 24."},
        {"days_line_up",
         "Event 2: Not checked: the reading stopped at the start of the event, at the hourly input "
         "radcl/hourly_2.r2c."}},
       {{"output", "Mend the hourly input radcl/hourly_2.r2c at the place named, then run vrenk again."}},
       {kBaseDay}},
      // An output cut inside its header (a run killed while it wrote it, a copy cut short):
      // the file and the line where it ends.
      {"output_cut_inside_its_header",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       [](FixtureProject& p) {
         const auto output = p.path() / "radcl" / "merged_met.r2c";
         const std::string text = test::read_file(output);
         test::write_file(output, text.substr(0, text.find(":xCount")));
       },
       {"red", "green", "green", "green", "green", "green", "green", "green", "green", "amber"},
       {{"output",
         "The output file radcl/merged_met.r2c ends inside its header, at line 26. 1 day with rain to distribute "
         "has no or partial output."},
        {"day_sums", "Not checked: no day of output was read."}},
       {{"output", "Run vrenk again."}},
       {"1,1,2018-01-01,1,3,0,missing,3,3,,12,12,,0,0,0,0,0,3,1,1,1,0,0,,0,0,0,0,0,0,0"}},
      {"output_with_asterisks",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4000, 0, 4, 4}}});
       },
       0,
       nullptr,
       // Cell r1c1: 1, 1, 2 scaled by 1000 do not fit; its day sum is not known.
       {"green", "green", "green", "green", "green", "green", "green", "red", "red", "green"},
       {{"asterisks",
         "3 values of radcl/merged_met.r2c written as asterisks; the first in frame 1 (2018/01/01 01:00), row 1, "
         "column 1."},
        {"ratios", "1 of 3 cell-days (33.3 %) outside 0.5 to 1.5, 1 (33.3 %) outside 0.2 to 2.0."}},
       {{"asterisks",
         "Values from 1000 up and from -100 down do not fit the output's 6 columns: check the inputs' units, the "
         ":rainconvfactor and missing-value codes. Neither the model nor vrenk can read such a file."}},
       {"1,1,2018-01-01,1,3,3,ok,1002,3,2,4008,12,8,0,0,0,0,0,3,1,1000,1000,1,1,0,0,0,0,0,3,0,0"}},
      {"repeated_hourly_stamp",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2,
                     {{january_stamp(1, 1), {1, 0, 1, 1}},
                      {january_stamp(1, 2), {1, 0, 1, 1}},
                      {january_stamp(1, 2), {5, 5, 5, 5}},
                      {january_stamp(1, 3), {2, 0, 2, 2}}});
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       // Two hourly frames read: ratio 2, outside 0.5 to 1.5 but not beyond 2.0.
       {"green", "red", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"frames_read",
         "2 of 4 frames of radcl/hourly_met.r2c not read: the next, stamped 2018/01/01 02:00, repeats the stamp of "
         "the frame before it (repeated stamp: due at hour 2, which had passed)."}},
       {{"frames_read",
         "Remove the frame of radcl/hourly_met.r2c that repeats the stamp 2018/01/01 02:00, or give "
         "it its own hour."}},
       {"1,1,2018-01-01,1,2,2,ok,3,1.5,3,12,6,12,0,0,0,0,0,3,2,2,2,3,0,0,0,0,0,0,0,0,0"},
       {},
       {{"hourly_frames_per_day", "amber"}}},
      {"indented_frame_line",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
         replace_in(p, "radcl/hourly_met.r2c", "", "\n:Frame 3", "\n  :Frame 3");
       },
       0,
       nullptr,
       {"green", "red", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"frames_read",
         "1 of 3 frames of radcl/hourly_met.r2c not read: the file ended before its count was reached."}},
       {{"frames_read",
         "Start every :Frame line of radcl/hourly_met.r2c in column 1: a :Frame line indented by "
         "blanks is counted but not read."}},
       {"1,1,2018-01-01,1,2,2,ok,3,1.5,3,12,6,12,0,0,0,0,0,3,2,2,2,3,0,0,0,0,0,0,0,0,0"}},
      {"input_changed_after_the_run",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       // The daily input written again after the run, with the same values.
       [](FixtureProject& p) {
         const auto output = p.path() / "radcl" / "merged_met.r2c";
         std::filesystem::last_write_time(p.path() / "radcl" / "daily_met.r2c",
                                          std::filesystem::last_write_time(output) + std::chrono::seconds(10));
       },
       {"red", "green", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"output",
         "The output radcl/merged_met.r2c is older than its input radcl/daily_met.r2c: it was not made from the "
         "inputs as they are now."}},
       {{"output", "Run vrenk again."}},
       {kBaseDay}},
      {"run_killed_during_day_2",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, joined(hourly_day(1), hourly_day(2)));
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(1, 1), {4, 0, 4, 4}}, {january_stamp(2, 1), {4, 0, 4, 4}}});
       },
       0,
       // What a killed run leaves: the output under its .partial name with the frames of
       // day 1, and a debug log whose clock got to the first hour of day 2.
       [](FixtureProject& p) {
         const auto output = p.path() / "radcl" / "merged_met.r2c";
         const std::string text = test::read_file(output);
         test::write_file(output.string() + ".partial", text.substr(0, text.find(":Frame         4")));
         std::filesystem::remove(output);
         const auto log = p.path() / "debug" / "vrenk_debug.txt";
         const std::string clock = "       Now    2018       1       2       1\n";
         const std::string lines = test::read_file(log);
         ASSERT_NE(lines.find(clock), std::string::npos);
         test::write_file(log, lines.substr(0, lines.find(clock) + clock.size()));
       },
       {"red", "green", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"output",
         "The run stopped: radcl/merged_met.r2c.partial holds 3 frames, the last read stamped 2018/01/01 03:00. 1 day "
         "with rain to distribute has no or partial output. The model clock in debug/vrenk_debug.txt got to "
         "2018-01-02, hour 1."}},
       {{"output", "Run vrenk again; its console says why it stopped (a full disk, a killed job, ...)."}},
       {kBaseDay, "1,2,2018-01-02,1,3,0,missing,3,3,,12,12,,0,0,0,0,0,3,1,1,1,0,0,,0,0,0,0,0,0,0"}},
      {"output_damaged_after_the_run",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       [](FixtureProject& p) { replace_in(p, "radcl/merged_met.r2c", "\"2018/1/1  2:00", "1.00", "1.x0"); },
       {"red", "green", "green", "green", "green", "green", "green", "green", "green", "amber"},
       {{"output",
         "The output cannot be read after frame 1: radcl/merged_met.r2c, line 43: row 1 of frame 2, value 1, "
         "'1.x0', is not a number. 1 day with rain to distribute has no or partial output."},
        {"day_sums", "Not checked: no day of output was read."}},
       {{"output", "Run vrenk again to write the output afresh."}},
       {"1,1,2018-01-01,1,3,1,truncated,3,3,,12,12,,0,0,0,0,0,3,1,1,1,0,0,,0,0,0,0,0,0,0"}},
      // A wet hourly frame missing inside a complete series (one that writes its dry hours):
      // day 1 is merged over 23 hours, its gauge amount all the same (ratio 4/3).
      {"a_wet_hourly_frame_missing",
       [](FixtureProject& p) {
         base_project(p);
         std::vector<FixtureFrame> hourly = joined(whole_hourly_day(1), whole_hourly_day(2));
         hourly.erase(hourly.begin() + 1);  // 2018/01/01 02:00
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly);
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(1, 1), {4, 0, 4, 4}}, {january_stamp(2, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"frames_read", "All 47 hourly frames and 2 daily frames read."},
        {"hourly_frames_per_day",
         "1 of 2 days with frames of radcl/hourly_met.r2c has fewer than 24: 1 day inside the series, the first "
         "2018-01-01 (23 frames). vrenk spreads each day's gauge amount over the hours that have a frame: an hour "
         "without one gets no rain."}},
       {{"hourly_frames_per_day",
         "Supply the missing hourly frames of radcl/hourly_met.r2c (a dry hour as a frame of zeros), or end the "
         "event before the gap."}},
       {},
       {},
       {{"hourly_frames_per_day", "red"}}},
      // An ERA5 month as it is delivered: its last step is 23:00 of the last day, whose
      // 00:00 step opens the next month's file.
      {"hourly_file_ends_before_the_last_hour_of_its_day",
       [](FixtureProject& p) {
         base_project(p);
         std::vector<FixtureFrame> hourly = joined(whole_hourly_day(1), whole_hourly_day(2));
         hourly.pop_back();  // 2018/01/03 00:00
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly);
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(1, 1), {4, 0, 4, 4}}, {january_stamp(2, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"frames_read", "All 47 hourly frames and 2 daily frames read."},
        {"hourly_frames_per_day",
         "1 of 2 days with frames of radcl/hourly_met.r2c has fewer than 24: its last day 2018-01-02 (23 frames), "
         "where the file ends before the day's last hour. vrenk spreads each day's gauge amount over the hours that "
         "have a frame: an hour without one gets no rain."}},
       {{"hourly_frames_per_day",
         "At the ends of the series: harmless when a gauge day is spread over the hours at hand; to merge whole "
         "days, add the missing hours (an ERA5 month ends at 23:00: its day's last hour is the next month's first "
         "step) or leave the day out of the event."}},
       {"1,1,2018-01-01,1,24,3,ok,3,3,3,12,12,12,0,0,0,0,0,3,1,1,1,0,0,0,0,0,0,0,0,0,0",
        "1,2,2018-01-02,1,23,3,ok,3,3,3,12,12,12,0,0,0,0,0,3,1,1,1,0,0,0,0,0,0,0,0,0,0"},
       {},
       {{"hourly_frames_per_day", "amber"}}},
      // A file of rain hours only (every frame has rain): an hour without a frame is dry.
      {"hourly_file_of_rain_hours_only",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, joined(hourly_day(1), hourly_day(2)));
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{january_stamp(1, 1), {4, 0, 4, 4}}, {january_stamp(2, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"hourly_frames_per_day",
         "radcl/hourly_met.r2c holds hours with rain only (every frame read has a value above 0, and 2 of its 2 "
         "days have fewer than 24 frames): an hour without a frame is taken as an hour without rain."}},
       {},
       {kBaseDay}},
      // The hourly file's header puts its grid one cell east of the pdl grid: vrenk warns
      // and merges its values where the pdl grid has them.
      {"hourly_grid_one_cell_east",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
         replace_in(p, "radcl/hourly_met.r2c", "", ":xOrigin -80.500", ":xOrigin -80.450");
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"grids",
         "radcl/hourly_met.r2c: its grid lies 1 cell east of the pdl grid (origin -80.45, 43.25 against -80.5, "
         "43.25). vrenk warns and merges its values by row and column as if they were on the pdl grid: each lands 1 "
         "cell west of the place its header gives it."}},
       {{"grids",
         "Regrid radcl/hourly_met.r2c onto the pdl grid (its origin, cell size and counts), or mend its header "
         "where only the header is wrong."}},
       {kBaseDay},
       {},
       {{"grids", "red"}}},
      // An hourly file with a third column beyond the pdl grid, whose origin and cells are
      // the pdl grid's: vrenk takes its first two columns, the pdl grid's cells.
      {"hourly_grid_with_a_column_more",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 3, 2,
                     {{january_stamp(1, 1), {1, 0, 7, 1, 1, 7}},
                      {january_stamp(1, 2), {1, 0, 7, 1, 1, 7}},
                      {january_stamp(1, 3), {2, 0, 7, 2, 2, 7}}});
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"grids",
         "radcl/hourly_met.r2c: it has 3 columns and 2 rows against the pdl grid's 2 and 2. vrenk takes its first 2 "
         "columns and 2 rows only."}},
       {{"grids",
         "Harmless when the pdl grid is the file's part from its first row and column, as vrenk takes it; cut the "
         "file to the pdl grid to be sure."}},
       {kBaseDay},
       {},
       {{"grids", "amber"}}},
      // The event file says June, every frame January: vrenk merges the January frames as
      // the days from 2018-06-01 on, which the page dates by.
      {"event_in_june_frames_in_january",
       [](FixtureProject& p) {
         p.write_event(2018, 6, 1);
         p.write_pdl(2, 2);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly_day(1));
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "green", "green", "green", "green", "green", "green", "green", "green"},
       {{"stamps_in_period",
         "radcl/hourly_met.r2c is stamped 2018/01/01 01:00 to 2018/01/01 03:00, and radcl/daily_met.r2c is "
         "stamped 2018/01/01 01:00: no frame in the event's period, 2018-06-01 to 2019-05-31 (event/event.evt "
         "starts it on 2018-06-01). vrenk merges them all the same, from the event's first hour on: it counts the "
         "frames' hours from the daily file's first stamp, not from the event's date. The output's frames carry the "
         "hourly frames' stamps, while this page dates the days by the event's clock, from 2018-06-01."}},
       {{"stamps_in_period",
         "Set the start (:year, :month, :day) in event/event.evt to the first day of the frames, or name the inputs "
         "of the event's period."}},
       {"1,1,2018-06-01,1,3,3,ok,3,3,3,12,12,12,0,0,0,0,0,3,1,1,1,0,0,0,0,0,0,0,0,0,0"},
       {},
       {{"stamps_in_period", "red"}}},
      // Each daily frame stamped with the day before the one it covers: the first hourly
      // frame is due at hour 1 all the same, the others from hour 26 on, by their stamps. Day
      // 1 merges the gauge's 2018-01-01 with one hourly frame (ratio 4), day 2 its
      // 2018-01-02 with the hourly frames of 2018-01-01 (ratio 4/3), and day 3 has the
      // hourly rain of 2018-01-02 and no daily frame.
      {"daily_frames_stamped_a_day_early",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2, joined(hourly_day(1), hourly_day(2)));
         p.write_r2c("radcl/daily_met.r2c", 2, 2,
                     {{"2017/12/31 01:00:00.000", {4, 0, 4, 4}}, {january_stamp(1, 1), {4, 0, 4, 4}}});
       },
       0,
       nullptr,
       {"green", "green", "red", "green", "red", "green", "green", "red", "green", "green"},
       {{"frames_read", "All 6 hourly frames and 2 daily frames read."},
        {"days_line_up",
         "The hourly frames start at 2018/01/01 01:00, the daily frames at 2017/12/31 01:00: each gauge day is "
         "merged with hourly frames 1 day earlier than the day it covers. That is if the two files begin with the "
         "same day; if the daily file begins with 1 day more instead, the days from the hourly file's first on line "
         "up by their stamps, but the first hourly frame (due at hour 1 whatever its stamp) is merged with the daily "
         "file's first day."},
        {"hourly_rain_removed",
         "3.00 mm (grid mean, 50.0 % of the hourly rain) scaled to 0: 3.00 mm on 1 day without a daily frame."},
        {"ratios", "3 of 6 cell-days (50.0 %) outside 0.5 to 1.5, 3 (50.0 %) outside 0.2 to 2.0."}},
       {{"days_line_up",
         "Stamp each daily frame with the stamp of the first hourly frame of the day it covers (2018/01/01 01:00 "
         "for the first here); leave out daily frames of days before the hourly file's first."}},
       {"1,1,2018-01-01,1,1,1,ok,3,0.75,3,12,3,12,0,0,0,0,0,3,4,4,4,3,3,0,0,0,0,0,0,0,0"}},
  };
}

// The text of a checklist line on the page: its figure, and what to do.
struct PageLine {
  std::string state, figure, what_to_do;
};

std::string unescaped(std::string text) {
  for (const auto& [from, to] :
       std::vector<std::pair<std::string, std::string>>{{"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  return text;
}

std::map<std::string, PageLine> page_checklist(const std::string& page) {
  std::map<std::string, PageLine> lines;
  for (std::size_t at = 0; (at = page.find("<li class=\"", at)) != std::string::npos; ++at) {
    const std::size_t end = page.find("</li>", at);
    const std::string item = page.substr(at, end - at);
    const std::string state = item.substr(11, item.find('"', 11) - 11);
    const std::size_t id_at = item.find("id=\"check-") + 10;
    const std::string id = item.substr(id_at, item.find('"', id_at) - id_at);
    const std::size_t figure_at = item.find("</b>: ") + 6;
    const std::size_t todo_at = item.find("<span class=\"todo\">");
    PageLine line{state, unescaped(item.substr(figure_at, std::min(todo_at, item.size()) - figure_at)), ""};
    if (todo_at != std::string::npos) {
      const std::string todo = item.substr(todo_at);
      const std::size_t from = todo.find("</b> ") + 5;
      line.what_to_do = unescaped(todo.substr(from, todo.rfind("</span>") - from));
    }
    lines[id] = line;
  }
  return lines;
}

TEST(report_checklist, fixture_projects_known_by_hand) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    FixtureProject project;
    c.setup(project);
    const auto run = test::run_program(project.path());
    ASSERT_EQ(run.exit_status, c.vrenk_status) << run.console;
    if (c.after_run) c.after_run(project);

    // Whatever the checklist says, the report is written: exit status 0.
    const auto report = test::run_report(project.path(), "--quiet");
    ASSERT_EQ(report.exit_status, 0) << report.err;
    const std::string page = test::read_file(project.path() / "report" / "index.html");
    const auto lines = page_checklist(page);
    std::vector<std::string> ids = kIds, expected = c.states;
    for (const std::string& id : kSeriesIds) {
      ids.push_back(id);
      expected.push_back(c.series_states.count(id) ? c.series_states.at(id) : "green");
    }
    ASSERT_EQ(lines.size(), ids.size());
    std::vector<std::string> states;
    for (const std::string& id : ids) states.push_back(lines.count(id) ? lines.at(id).state : "none");
    EXPECT_EQ(states, expected);
    for (const auto& [id, figure] : c.figures) EXPECT_EQ(lines.at(id).figure, figure) << id;
    for (const auto& [id, todo] : c.what_to_do) EXPECT_EQ(lines.at(id).what_to_do, todo) << id;
    for (const std::string& id : ids)
      EXPECT_EQ(lines.at(id).what_to_do.empty(), lines.at(id).state == "green") << id << ": what to do when not green";

    // The console repeats each line that is not green.
    for (std::size_t k = 0; k < ids.size(); ++k) {
      const bool said = report.out.find("vrenk_report: " + expected[k] + ": ") != std::string::npos &&
                        report.out.find(lines.at(ids[k]).figure + "\n") != std::string::npos;
      EXPECT_EQ(said, expected[k] != "green") << ids[k];
    }

    // summary.csv: the worst state, then each line's.
    const auto summary = test::read_csv(project.path() / "report" / "summary.csv");
    ASSERT_EQ(summary.rows.size(), 1u);
    std::string worst = "green";
    for (const std::string& s : expected)
      if (s == "red" || (s == "amber" && worst == "green")) worst = s;
    EXPECT_EQ(summary.rows[0].at("state"), worst);
    for (std::size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(summary.rows[0].at(ids[k]), expected[k]) << ids[k];

    const auto days = test::read_csv(project.path() / "report" / "daily_balance.csv");
    ASSERT_GE(days.lines.size(), c.days.size());
    for (std::size_t i = 0; i < c.days.size(); ++i) EXPECT_EQ(days.lines[i], c.days[i]) << "day " << i + 1;
    for (const std::string& words : c.page_words) EXPECT_NE(unescaped(page).find(words), std::string::npos) << words;

    // Every page, red or green, is well-formed XML and HTML without a parse error.
    test::expect_valid_page(project.path() / "report" / "index.html");
  }
}

// Projects that are sound: the example, a generated one, and the end-to-end test projects,
// whose hourly files give hours with rain only, a whole series, a file that starts an hour
// after the daily one, and a chain of events over the same inputs. None raises a line on
// the inputs' series.
TEST(report_checklist, sound_projects_raise_no_series_line) {
  const std::string genproject = test::quoted(std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject");
  const std::vector<std::pair<const char*, std::function<void(FixtureProject&)>>> projects = {
      {"example",
       [](FixtureProject& p) {
         std::filesystem::copy(
             std::filesystem::path(VRENK_SOURCE_DIR) / "examples" / "grand_river", p.path(),
             std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
       }},
      {"generated",
       [&](FixtureProject& p) {
         ASSERT_EQ(test::run_command(genproject + " --out " + test::quoted(p.path() / "g") +
                                     " --nx 30 --ny 20 --days 40 > /dev/null"),
                   0);
         for (const auto& entry : std::filesystem::directory_iterator(p.path() / "g"))
           std::filesystem::copy(
               entry.path(), p.path() / entry.path().filename(),
               std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
       }},
      {"one_cell",
       [](FixtureProject& p) {
         p.write_event(2018, 1, 1);
         p.write_pdl(1, 1);
         p.write_r2c("radcl/hourly_met.r2c", 1, 1,
                     {{january_stamp(1, 1), {1}}, {january_stamp(1, 2), {1}}, {january_stamp(1, 3), {2}}});
         p.write_r2c("radcl/daily_met.r2c", 1, 1, {{january_stamp(1, 1), {8}}});
       }},
      {"hours_without_hourly",
       [](FixtureProject& p) {
         base_project(p);
         p.write_r2c("radcl/hourly_met.r2c", 2, 2,
                     {{january_stamp(1, 1), {1, 0, 2, 0}},
                      {january_stamp(1, 2), {1, 0, 0, 0}},
                      {january_stamp(1, 5), {2, 3, 0, 0}},
                      {january_stamp(1, 6), {0, 1, 2, 0}}});
         p.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {8, 2, 2, 5}}});
       }},
      {"day_without_daily",
       [](FixtureProject& p) {
         p.write_event(2018, 1, 1);
         p.write_pdl(2, 1);
         std::vector<FixtureFrame> hourly;
         for (int n = 1; n <= 48; ++n)
           hourly.push_back({january_stamp(1 + n / 24, n % 24), {n % 5 == 0 ? 1.5f : 0.0f, n % 7 == 0 ? 0.25f : 0.0f}});
         p.write_r2c("radcl/hourly_met.r2c", 2, 1, hourly);
         p.write_r2c("radcl/daily_met.r2c", 2, 1, {{january_stamp(1, 1), {6.0f, 0.9f}}});
       }},
      {"hourly_starts_later",
       [](FixtureProject& p) {
         p.write_event(2018, 1, 1);
         p.write_pdl(1, 1);
         p.write_r2c("radcl/hourly_met.r2c", 1, 1,
                     {{january_stamp(1, 2), {1}}, {january_stamp(1, 3), {2}}, {january_stamp(1, 4), {3}}});
         p.write_r2c("radcl/daily_met.r2c", 1, 1, {{january_stamp(1, 1), {12}}});
       }},
      {"chain_of_three",
       [](FixtureProject& p) {
         p.write_event(2018, 1, 1,
                       ":noeventstofollow 2\n# the events that follow\nevent/second.evt\nevent/third.evt\n");
         p.write_event(2018, 1, 1, ":griddedrainfile radcl/merged_2.r2c\n", "event/second.evt");
         p.write_event(2018, 1, 1, ":griddedrainfile radcl/merged_3.r2c\n", "event/third.evt");
         p.write_pdl(1, 1);
         p.write_r2c("radcl/hourly_met.r2c", 1, 1, {{january_stamp(1, 1), {1}}, {january_stamp(1, 2), {3}}});
         p.write_r2c("radcl/daily_met.r2c", 1, 1, {{january_stamp(1, 1), {2}}});
       }},
  };
  for (const auto& [name, setup] : projects) {
    SCOPED_TRACE(name);
    FixtureProject project;
    setup(project);
    const auto run = test::run_program(project.path());
    ASSERT_EQ(run.exit_status, 0) << run.console;
    const auto report = test::run_report(project.path(), "--quiet");
    ASSERT_EQ(report.exit_status, 0) << report.err;
    const auto lines = page_checklist(test::read_file(project.path() / "report" / "index.html"));
    for (const std::string& id : kSeriesIds) {
      ASSERT_EQ(lines.count(id), 1u) << id;
      EXPECT_EQ(lines.at(id).state, "green") << id << ": " << lines.at(id).figure;
    }
  }
}

// The example project with one wet hourly frame taken out: the page turns from Go to No-go
// on that line alone, naming the day.
TEST(report_checklist, example_without_one_wet_hourly_frame_is_no_go) {
  FixtureProject project;
  std::filesystem::copy(std::filesystem::path(VRENK_SOURCE_DIR) / "examples" / "grand_river", project.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const auto hourly = project.path() / "radcl" / "hourly_met.r2c";
  std::string text = test::read_file(hourly);
  const std::size_t from = text.find("\n:Frame 98 98 \"2018/01/05 02:00:00.000\"");
  const std::size_t to = text.find("\n:Frame 99 ", from + 1);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  ASSERT_NE(text.substr(from, to - from).find_first_of("123456789", 40), std::string::npos) << "a wet frame";
  text.erase(from, to - from);
  test::write_file(hourly, text);

  const auto run = test::run_program(project.path());
  ASSERT_EQ(run.exit_status, 0) << run.console;
  const auto report = test::run_report(project.path(), "--quiet");
  ASSERT_EQ(report.exit_status, 0) << report.err;
  const std::string page = test::read_file(project.path() / "report" / "index.html");
  EXPECT_NE(page.find(">No-go: 1 check failed. "), std::string::npos);
  const auto lines = page_checklist(page);
  for (const auto& [id, line] : lines) EXPECT_EQ(line.state, id == "hourly_frames_per_day" ? "red" : "green") << id;
  EXPECT_EQ(lines.at("hourly_frames_per_day").figure,
            "1 of 21 days with frames of radcl\\hourly_met.r2c has fewer than 24: 1 day inside the series, the first "
            "2018-01-05 (23 frames). vrenk spreads each day's gauge amount over the hours that have a frame: an hour "
            "without one gets no rain.");
}

}  // namespace
}  // namespace vrenk
