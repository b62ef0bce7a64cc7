// The page's pictures: where day axes are labelled, how map classes are made and said,
// the season bias map's classes, and the hyetograph of a cell asked for with --cell.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "e2e/fixture_project.hpp"
#include "page/svg_charts.hpp"
#include "page/svg_maps.hpp"
#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk::report {
namespace {

// Day, month and year roll over by hand with the Gregorian leap rule. From 2018-11-20, index 11 is
// 2018-12-01 and index 42 is 2019-01-01, the ticks the from_mid_month case expects.
std::vector<Date> days_from(int year, int month, int day, int count) {
  static constexpr int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<Date> dates;
  Date d{year, month, day};
  for (int i = 0; i < count; ++i) {
    dates.push_back(d);
    const bool leap = d.year % 4 == 0 && (d.year % 100 != 0 || d.year % 400 == 0);
    // The day moves on before the comparison; in a leap-year February the bool adds 1, giving 29
    // days.
    if (++d.day > kLength[d.month - 1] + (d.month == 2 && leap)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
  return dates;
}

// Ticks are flattened to "index:label " so a mismatch prints as one readable string; every pair,
// the last included, ends in a space, as the expected strings do.
std::string labels(const std::vector<std::pair<std::size_t, std::string>>& ticks) {
  std::string text;
  for (const auto& [i, label] : ticks) text += std::to_string(i) + ":" + label + " ";
  return text;
}

TEST(report_views, day_axes_tick_at_month_starts) {
  struct Case {
    const char* name;
    std::vector<Date> dates;
    std::string ticks;
  };
  // Expected indices are day offsets: in 2018, February starts at 31 and March at 31 + 28 = 59.
  // Three years expect a tick every third month, and three weeks a dated label every other day.
  const std::vector<Case> cases = {
      {"a_year", days_from(2018, 1, 1, 365),
       "0:Jan 2018 31:Feb 59:Mar 90:Apr 120:May 151:Jun 181:Jul 212:Aug 243:Sep 273:Oct 304:Nov 334:Dec "},
      {"from_mid_month", days_from(2018, 11, 20, 60), "11:Dec 42:Jan 2019 "},
      {"three_years_every_third_month", days_from(2018, 1, 1, 1095),
       "0:Jan 2018 90:Apr 181:Jul 273:Oct 365:Jan 2019 455:Apr 546:Jul 638:Oct 730:Jan 2020 821:Apr 912:Jul 1004:Oct "},
      {"three_weeks_every_other_day", days_from(2018, 1, 1, 21),
       "0:1 Jan 2:3 Jan 4:5 Jan 6:7 Jan 8:9 Jan 10:11 Jan 12:13 Jan 14:15 Jan 16:17 Jan 18:19 Jan 20:21 Jan "},
      {"a_week_every_day", days_from(2018, 3, 1, 3), "0:1 Mar 1:2 Mar 2:3 Mar "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(labels(date_ticks(c.dates)), c.ticks);
  }
}

TEST(report_views, map_classes_are_round_and_say_how_they_were_made) {
  struct Case {
    const char* name;
    std::vector<double> values;
    bool whole;
    std::vector<double> limits;
    std::string how;
  };
  // 102 values: 100 at 0.51, one at 0.52 and one at 40. The expected limits 0.6 and 40 match
  // round_up_nice(0.51) = 0.6 in the table at the end of this test.
  std::vector<double> skewed(100, 0.51);
  skewed.push_back(0.52);
  skewed.push_back(40);
  // Values at or below 0 (0 and -3 in spread_evenly) leave the limits running from 2 up to the
  // maximum 10. With nothing above 0, the expected result is the single limit 1.
  const std::vector<Case> cases = {
      {"spread_evenly", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, -3}, false, {2, 4, 6, 8, 10}, "equal steps of 2 mm"},
      // Most cells near 0.5, one at 40: equal steps would paint nearly all of them alike.
      {"skewed", skewed, false, {0.6, 40}, "quantiles (eighths of the cells above 0), rounded up"},
      {"counts",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       true,
       {2, 4, 6, 8, 10, 12, 14, 16},
       "equal steps of 2 days"},
      {"nothing_above_0", {0, 0, -1}, false, {1}, "none: no cell above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // whole picks the unit passed in, and the expected how text repeats it ("days" or "mm").
    const ClassBreaks breaks = class_breaks(c.values, c.whole, c.whole ? "days" : "mm");
    ASSERT_EQ(breaks.limits.size(), c.limits.size());
    for (std::size_t k = 0; k < c.limits.size(); ++k) EXPECT_NEAR(breaks.limits[k], c.limits[k], 1e-12) << k;
    EXPECT_EQ(breaks.how, c.how);
  }
  // Values that are already round stay as they are (1.0). Others go up to the next expected nice
  // value: 1.01 to 1.5, 7 to 8, 81 to 100.
  for (const auto& [value, nice] : std::vector<std::pair<double, double>>{
           {0.51, 0.6}, {0.52, 0.6}, {1.0, 1.0}, {1.01, 1.5}, {7, 8}, {81, 100}, {2400, 2500}})
    EXPECT_DOUBLE_EQ(round_up_nice(value), nice) << value;
}

// The fill colours of a map's cells, in the order drawn (row 1 first, at the bottom).
std::vector<std::string> cell_fills(const std::string& svg) {
  // A cell is found by its crispEdges attribute and its colour by the nearest fill=" before it, so
  // this relies on fill being written first in each cell element; + 6 skips past fill=".
  std::vector<std::string> fills;
  // at moves one past each match, so the next find cannot return the same one.
  for (std::size_t at = 0; (at = svg.find("shape-rendering=\"crispEdges\"", at)) != std::string::npos; ++at) {
    const std::size_t fill = svg.rfind("fill=\"", at) + 6;
    fills.push_back(svg.substr(fill, svg.find('"', fill) - fill));
  }
  return fills;
}

TEST(report_views, bias_map_is_centred_on_1) {
  // One row of six cells: gauge/hourly 0.3, 0.9, 1.3, 5, gauge only, and no rain at all.
  GridDefinition grid;
  grid.xdelta = grid.ydelta = 1;
  grid.projection = "UTM";
  const std::vector<double> daily = {3, 9, 13, 50, 2, 0};
  const std::vector<double> hourly = {10, 10, 10, 10, 0, 0};
  const std::string svg = bias_map_svg("map-bias", "bias", daily, hourly, grid, 1, 6);
  EXPECT_EQ(cell_fills(svg),
            (std::vector<std::string>{"#bf812d", "#f5f5f5", "#c7eae5", "#01665e", "#003c30", "#d9d9d9"}));
  // The legend must hold a limit below 1 and one above it as written, the two special classes, and
  // the wording that names the spacing.
  for (const char* text : {">1/4<", ">1.25<", ">gauge only<", ">no rain<", "log-spaced about 1"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
}

// Builds a 2 x 2 project with three hourly frames and one daily frame on 2018-01-01, runs vrenk on
// it, then asks the report about row 2, column 2 and reads the page it writes.
TEST(report_views, hyetograph_of_a_cell_asked_for) {
  test::FixtureProject project;
  project.write_event(2018, 1, 1);
  project.write_pdl(2, 2);
  // Cell (2,2) is the fourth value of each frame; the second cell is 0 in every frame.
  project.write_r2c("radcl/hourly_met.r2c", 2, 2,
                    {{test::january_stamp(1, 1), {1, 0, 1, 1}},
                     {test::january_stamp(1, 2), {1, 0, 1, 1}},
                     {test::january_stamp(1, 3), {2, 0, 2, 3}}});
  project.write_r2c("radcl/daily_met.r2c", 2, 2, {{test::january_stamp(1, 1), {4, 0, 4, 10}}});
  ASSERT_EQ(test::run_program(project.path()).exit_status, 0);
  const auto report = test::run_report(project.path(), "--quiet --cell 2,2");
  ASSERT_EQ(report.exit_status, 0) << report.err;
  const std::string page = test::read_file(project.path() / "report" / "index.html");
  // Cell (2,2): hourly 1, 1, 3 against a daily 10, so the output is 2, 2, 6.
  EXPECT_NE(page.find("<h3>The cell asked for with --cell: its largest hourly value, 3.00 mm, on 2018-01-01 (row 2, "
                      "column 2)</h3>"),
            std::string::npos);
  EXPECT_NE(page.find("Peak hourly intensity over the season: 3.00 mm/h in the hourly input, 6.00 mm/h after the "
                      "merge; in these hours 3.00 and 6.00 mm/h."),
            std::string::npos);
  // Cutting at the first closing tag after the chart keeps the counts to this hyetograph's bars
  // only, not those of other charts on the page.
  const std::size_t from = page.find("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"hyetograph-1\"");
  ASSERT_NE(from, std::string::npos);
  const std::string svg = page.substr(from, page.find("</svg>", from) - from);
  std::size_t hourly = 0, output = 0;
  for (std::size_t at = 0; (at = svg.find("class=\"hourly\"", at)) != std::string::npos; ++at) ++hourly;
  for (std::size_t at = 0; (at = svg.find("class=\"output\"", at)) != std::string::npos; ++at) ++output;
  EXPECT_EQ(hourly, 3u);
  EXPECT_EQ(output, 3u);
  // The output bar of hour 3 is three times as tall as that of hour 1 (from the axis at 200).
  std::vector<double> heights;
  // Each output bar's height is read from the nearest height=" before its class attribute, so the
  // bars come in drawing order, hour 1 first.
  for (std::size_t at = 0; (at = svg.find("class=\"output\"", at)) != std::string::npos; ++at) {
    const std::size_t h = svg.rfind("height=\"", at) + 8;
    heights.push_back(std::stod(svg.substr(h, svg.find('"', h) - h)));
  }
  ASSERT_EQ(heights.size(), 3u);
  EXPECT_NEAR(heights[2], 3 * heights[0], 0.02);
  EXPECT_NEAR(heights[1], heights[0], 0.01);
}

}  // namespace
}  // namespace vrenk::report

#include "figures/text_format.hpp"

namespace vrenk::report {
namespace {

// A share that is not 0 never reads as "0.0 %", nor one short of all as "100.0 %".
TEST(report_views, shares_read_as_what_they_are) {
  // 0.0004 would round to 0.0 % and 0.99996 to 100.0 %, so both are written as bounds instead.
  // 0.0005 and 0.9994 round as usual. A tiny negative reads as "> -0.1 %", and NaN as a dash.
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0.0 %"},      {0.0004, "< 0.1 %"},    {0.0005, "0.1 %"},
      {0.118, "11.8 %"}, {0.9994, "99.9 %"},     {0.99996, "> 99.9 %"},
      {1, "100.0 %"},    {-0.00001, "> -0.1 %"}, {std::numeric_limits<double>::quiet_NaN(), "-"},
  };
  for (const auto& [fraction, text] : cases) EXPECT_EQ(percent_text(fraction), text) << fraction;
}

}  // namespace
}  // namespace vrenk::report
