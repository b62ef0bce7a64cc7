// On generated storms, vrenk's merge and the report's figures agree: each day, the daily
// total is the undistributed amount plus the output total, within the rounding of the
// output's two decimals.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

struct GeneratedCase {
  const char* name;
  int nx, ny, days, year, month, day, seed;
};

class report_property : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(report_property, undistributed_plus_output_is_the_daily_total) {
  const GeneratedCase& c = GetParam();
  test::TempDir dir;
  const auto project = dir / "project";
  const std::string generate = test::quoted(std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject") + " --out " +
                               test::quoted(project) + " --nx " + std::to_string(c.nx) + " --ny " +
                               std::to_string(c.ny) + " --days " + std::to_string(c.days) + " --year " +
                               std::to_string(c.year) + " --month " + std::to_string(c.month) + " --day " +
                               std::to_string(c.day) + " --seed " + std::to_string(c.seed);
  ASSERT_EQ(test::run_command(generate), 0);
  const auto run = test::run_program(project);
  ASSERT_EQ(run.exit_status, 0) << run.console;
  const auto report = test::run_report(project, "--quiet");
  ASSERT_EQ(report.exit_status, 0) << report.err;

  const auto days = test::read_csv(project / "report" / "daily_balance.csv");
  ASSERT_EQ(days.rows.size(), static_cast<std::size_t>(c.year % 4 == 0 ? 366 : 365));
  int days_with_decisive_loss = 0;  // days whose loss exceeds the rounding allowance
  int days_with_output = 0;
  for (std::size_t i = 0; i < days.rows.size(); ++i) {
    const auto& row = days.rows[i];
    SCOPED_TRACE(days.lines[i]);
    ASSERT_EQ(row.at("output"), "ok");
    const double daily = test::number(row, "daily_sum_mm");
    const double output = test::number(row, "output_sum_mm");
    const double lost = test::number(row, "undistributed_sum_mm");
    const double frames = test::number(row, "output_frames");
    // Each output value of a cell with a ratio is rounded to 0.01; cells without one
    // get exact zeros.
    const double rounding = 0.005 * test::number(row, "ratio_cells") * frames;
    EXPECT_LE(std::fabs(lost + output - daily), rounding + 1e-6 * (1 + daily));
    EXPECT_LE(test::number(row, "max_day_sum_difference_mm"), 0.005 * frames + 1e-6);
    days_with_decisive_loss += lost > rounding + 1e-6 * (1 + daily);
    days_with_output += frames > 0;
  }
  // The generator's gauge-only rain makes the check more than 0 = 0: on some days a
  // report that left out the undistributed amount would fail it.
  EXPECT_GT(days_with_decisive_loss, 0);
  EXPECT_GE(days_with_output, c.days / 2);

  // vrenk's own diagnostic has the centre cell's daily value and hourly sum of each day;
  // over the season they are that cell's totals in cells.csv.
  double centre_daily = 0;
  double centre_hourly = 0;
  for (const std::string& line : test::split_lines(test::read_file(project / "debug" / "vrenk_daily_vs_hrly.txt"))) {
    std::istringstream in(line);
    double hour = 0, daily = 0, hourly = 0;
    ASSERT_TRUE(in >> hour >> daily >> hourly) << line;
    centre_daily += daily;
    centre_hourly += hourly;
  }
  const auto cells = test::read_csv(project / "report" / "cells.csv");
  const std::size_t centre = static_cast<std::size_t>((c.ny / 2 - 1) * c.nx + (c.nx / 2 - 1));
  ASSERT_LT(centre, cells.rows.size());
  EXPECT_EQ(cells.rows[centre].at("row"), std::to_string(c.ny / 2));
  EXPECT_EQ(cells.rows[centre].at("column"), std::to_string(c.nx / 2));
  EXPECT_GT(centre_daily, 0);
  EXPECT_NEAR(test::number(cells.rows[centre], "daily_total_mm"), centre_daily, 1e-6 * centre_daily);
  EXPECT_NEAR(test::number(cells.rows[centre], "hourly_total_mm"), centre_hourly, 1e-6 * centre_hourly);
}

INSTANTIATE_TEST_SUITE_P(generated, report_property,
                         ::testing::Values(GeneratedCase{"leap_year", 12, 10, 30, 2016, 2, 20, 7},
                                           GeneratedCase{"common_year", 9, 14, 40, 2018, 11, 1, 3}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace vrenk
