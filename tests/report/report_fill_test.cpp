// vrenk_report on outputs of vrenk --fill-dry: small projects whose filled amounts are worked
// out by hand (the day and cell tables' fill columns, the checklist's fill line and what it
// does to the undistributed line), and a generated project with lost hourly rain, filled
// and not filled, whose tables must account for the same cell-days either way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/fixture_project.hpp"
#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using test::FixtureProject;

// The fixtures, filled:
// - the row (`test::write_dry_row`): cell 2's daily 10 on day 1, and cells 1 and 4's 3 and
//   1.2 on day 2; cell 3's missing code is never filled. Filled: 10 + 3 + 1.2 = 14.2 mm of
//   the 24.2 mm of daily values above 0 (58.7 %), 2.84 mm over the grid's 5 cells, in 3
//   cell-days;
// - the chain (`test::write_dry_chain`): cell 2 is dry in both events. Daily values above
//   0: 2 + 4 + 6 + 8 = 20 mm.
using test::write_dry_chain;
using test::write_dry_row;

// Gives the :FillDry line of an output another value.
void rename_method(const FixtureProject& project, const std::string& output, const std::string& method) {
  std::string text = test::read_file(project.path() / output);
  const std::size_t line = text.find("\n:FillDry");
  ASSERT_NE(line, std::string::npos);
  const std::size_t value = text.find_first_not_of(' ', text.find(' ', line));
  text.replace(value, text.find('\n', value) - value, method);
  test::write_file(project.path() / output, text);
}

// A checklist line as the page shows it.
struct PageLine {
  std::string state, figure;
  bool has_what_to_do = false;
};

PageLine page_line(const std::string& page, const std::string& id) {
  const std::size_t at = page.find("\" id=\"check-" + id + "\"");
  if (at == std::string::npos) return {"none", "", false};
  const std::size_t start = page.rfind("<li class=\"", at) + 11;
  const std::string item = page.substr(start, page.find("</li>", at) - start);
  const std::size_t figure = item.find("</b>: ") + 6;
  const std::size_t todo = item.find("<span class=\"todo\">");
  std::string text = item.substr(figure, std::min(todo, item.size()) - figure);
  return {item.substr(0, item.find('"')), text, todo != std::string::npos};
}

struct FillCase {
  const char* name;
  std::function<void(FixtureProject&)> setup;
  const char* vrenk_arguments;
  std::function<void(FixtureProject&)> after_run;                    // changes what vrenk wrote
  std::map<std::string, std::pair<std::string, std::string>> lines;  // by id: state and figure
  std::vector<std::tuple<std::size_t, double, int>> days;            // row: filled_sum_mm, filled_cells
  std::vector<double> cells;                                         // filled_mm, cell by cell
  bool pictures;                                                     // the fill's chart and map
  const char* summary = "";                                          // words of the console's last line
};

const char* const kFilledRow =
    "put 2.84 mm (grid mean, 58.7 % of the daily rain) into the output in 3 cell-days without hourly rain.";

std::vector<FillCase> cases() {
  return {
      {"row_filled_from_neighbours",
       write_dry_row,
       "--fill-dry=neighbours:2",
       nullptr,
       {{"filled", {"green", std::string("--fill-dry=neighbours:2 ") + kFilledRow}},
        {"undistributed", {"green", "Every daily amount had hourly rain to be spread over, or was filled."}},
        {"day_sums", {"green", ""}}},
       {{0, 10, 1}, {1, 4.2, 2}, {2, 0, 0}},
       {3, 10, 0, 1.2, 0},
       true,
       "output 4.84 mm, undistributed 0.00 mm (0.0 %), filled 2.84 mm (58.7 %), grid means"},
      // The same inputs without a fill: the same cell-days are lost, and said to be.
      {"row_not_filled",
       write_dry_row,
       "",
       nullptr,
       {{"filled", {"green", "Nothing was filled: the output names no --fill-dry method."}},
        {"undistributed",
         {"red",
          "2.84 mm (grid mean, 58.7 % of the daily rain) in 3 cell-days without hourly rain; the merge keeps the "
          "hourly 0 there."}},
        {"day_sums", {"green", ""}}},
       {{0, 0, 0}, {1, 0, 0}},
       {0, 0, 0, 0, 0},
       false,
       "output 2.00 mm, undistributed 2.84 mm (58.7 %), grid means"},
      {"row_filled_uniformly",
       write_dry_row,
       "--fill-dry=uniform",
       nullptr,
       {{"filled", {"green", std::string("--fill-dry=uniform ") + kFilledRow}},
        {"undistributed", {"green", "Every daily amount had hourly rain to be spread over, or was filled."}}},
       {{0, 10, 1}, {1, 4.2, 2}},
       {3, 10, 0, 1.2, 0},
       true},
      // Each event's output counts its own fill; the season adds them up (12 of 20 mm).
      {"chain_filled_uniformly",
       write_dry_chain,
       "--fill-dry=uniform",
       nullptr,
       {{"filled",
         {"green",
          "--fill-dry=uniform put 6.00 mm (grid mean, 60.0 % of the daily rain) into the output in 2 cell-days "
          "without hourly rain."}},
        {"undistributed", {"green", "Every daily amount had hourly rain to be spread over, or was filled."}},
        {"day_sums", {"green", ""}}},
       {{0, 4, 1}, {1, 0, 0}, {365, 8, 1}},
       {0, 12},
       true},
      // A header whose method is not one of vrenk's: that event's dry cell-days are taken as
      // lost, and the line asks for a look.
      {"chain_with_an_unknown_method",
       write_dry_chain,
       "--fill-dry=uniform",
       [](FixtureProject& p) { rename_method(p, "radcl/merged_2.r2c", "neighbors"); },
       {{"filled",
         {"amber",
          "--fill-dry=uniform (event 1), none (event 2) put 2.00 mm (grid mean, 20.0 % of the daily rain) into the "
          "output in 1 cell-day without hourly rain. Event 2: The header of radcl/merged_2.r2c names :FillDry "
          "'neighbors', no method of vrenk --fill-dry: its dry cell-days are counted as not filled."}},
        {"undistributed",
         {"red",
          "4.00 mm (grid mean, 40.0 % of the daily rain) in 1 cell-day without hourly rain; the merge keeps the "
          "hourly 0 there."}}},
       {{0, 4, 1}, {365, 0, 0}},
       {0, 4},
       true},
      // A header that names "none" is a run without a fill.
      {"chain_whose_headers_name_none",
       write_dry_chain,
       "--fill-dry=uniform",
       [](FixtureProject& p) {
         rename_method(p, "radcl/merged_met.r2c", "none");
         rename_method(p, "radcl/merged_2.r2c", "none");
       },
       {{"filled", {"green", "Nothing was filled: the output names no --fill-dry method."}},
        {"undistributed",
         {"red",
          "6.00 mm (grid mean, 60.0 % of the daily rain) in 2 cell-days without hourly rain; the merge keeps the "
          "hourly 0 there."}}},
       {{0, 0, 0}, {365, 0, 0}},
       {0, 0},
       false},
  };
}

TEST(report_fill, fixture_projects_known_by_hand) {
  for (const FillCase& c : cases()) {
    SCOPED_TRACE(c.name);
    FixtureProject project;
    c.setup(project);
    const auto run = test::run_program(project.path(), {}, "SOURCE_DATE_EPOCH=1", c.vrenk_arguments);
    ASSERT_EQ(run.exit_status, 0) << run.console;
    if (c.after_run) c.after_run(project);
    const auto report = test::run_report(project.path(), "--quiet");
    ASSERT_EQ(report.exit_status, 0) << report.err;

    const auto folder = project.path() / "report";
    const std::string page = test::read_file(folder / "index.html");
    const auto summary = test::read_csv(folder / "summary.csv");
    ASSERT_EQ(summary.rows.size(), 1u);
    for (const auto& [id, expected] : c.lines) {
      const PageLine line = page_line(page, id);
      EXPECT_EQ(line.state, expected.first) << id;
      if (!expected.second.empty()) {
        EXPECT_EQ(line.figure, expected.second) << id;
      }
      EXPECT_EQ(line.has_what_to_do, expected.first != "green") << id;
      EXPECT_EQ(summary.rows[0].at(id), expected.first) << id;
    }

    const auto days = test::read_csv(folder / "daily_balance.csv");
    ASSERT_GE(days.header.size(), 2u);
    EXPECT_EQ(days.header[days.header.size() - 2], "filled_sum_mm");
    EXPECT_EQ(days.header.back(), "filled_cells");
    for (const auto& [row, sum, cells] : c.days) {
      SCOPED_TRACE("day row " + std::to_string(row));
      ASSERT_LT(row, days.rows.size());
      EXPECT_NEAR(test::number(days.rows[row], "filled_sum_mm"), sum, 1e-6);
      EXPECT_EQ(test::number(days.rows[row], "filled_cells"), cells);
    }
    const auto cell_table = test::read_csv(folder / "cells.csv");
    EXPECT_EQ(cell_table.header.back(), "filled_mm");
    ASSERT_EQ(cell_table.rows.size(), c.cells.size());
    for (std::size_t i = 0; i < c.cells.size(); ++i)
      EXPECT_NEAR(test::number(cell_table.rows[i], "filled_mm"), c.cells[i], 1e-6) << "cell " << i + 1;

    for (const char* id : {"id=\"chart-filled\"", "id=\"map-filled\""})
      EXPECT_EQ(page.find(id) != std::string::npos, c.pictures) << id;
    // The console's last line names the fill beside the loss where an output names one.
    EXPECT_EQ(report.out.find("), filled ") != std::string::npos, c.pictures) << report.out;
    EXPECT_NE(report.out.find(c.summary), std::string::npos) << report.out;
    test::expect_valid_page(folder / "index.html");
  }
}

// A figure of a checklist line: the number before `after` in `figure`.
long count_before(const std::string& figure, const std::string& after) {
  const std::size_t at = figure.find(after);
  if (at == std::string::npos) return -1;
  const std::size_t start = figure.find_last_not_of("0123456789", at - 1) + 1;
  return std::stol(figure.substr(start, at - start));
}

// A generated project whose hourly rain is lost in a disc around a storm's core and a wedge
// of blocked beam. Filled with neighbours:3, the page is green and says what was filled;
// not filled, it shows the loss as red as before. The two reports account for the same
// cell-days: what the unfilled run left undistributed, the filled run filled, save
// amounts the output's two decimals cannot hold (a few hundredths spread over the hours).
TEST(report_fill, a_project_with_lost_rain_filled_and_not) {
  test::TempDir dir;
  const auto filled = dir / "filled";
  ASSERT_EQ(test::run_command(test::quoted(std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject") + " --out " +
                              test::quoted(filled) +
                              " --nx 17 --ny 11 --days 20 --seed 11 --blank-disc 3 --blank-wedge 90 > /dev/null"),
            0);
  const auto unfilled = dir / "unfilled";
  std::filesystem::copy(filled, unfilled, std::filesystem::copy_options::recursive);
  const auto fill_run = test::run_program(filled, {}, "SOURCE_DATE_EPOCH=1", "--fill-dry=neighbours:3");
  ASSERT_EQ(fill_run.exit_status, 0) << fill_run.console;
  ASSERT_EQ(test::run_program(unfilled).exit_status, 0);
  for (const auto& project : {filled, unfilled}) ASSERT_EQ(test::run_report(project, "--quiet").exit_status, 0);

  const std::string filled_page = test::read_file(filled / "report" / "index.html");
  const std::string unfilled_page = test::read_file(unfilled / "report" / "index.html");
  EXPECT_NE(filled_page.find(">Go: every check below is green.<"), std::string::npos);
  EXPECT_NE(unfilled_page.find(">No-go: 1 check failed"), std::string::npos);
  const PageLine fill_line = page_line(filled_page, "filled");
  EXPECT_EQ(fill_line.state, "green");
  EXPECT_EQ(fill_line.figure.rfind("--fill-dry=neighbours:3 put ", 0), 0u) << fill_line.figure;
  EXPECT_EQ(page_line(unfilled_page, "filled").figure, "Nothing was filled: the output names no --fill-dry method.");
  const PageLine loss = page_line(unfilled_page, "undistributed");
  EXPECT_EQ(loss.state, "red");
  EXPECT_EQ(filled_page.find("id=\"chart-filled\"") != std::string::npos, true);
  EXPECT_EQ(unfilled_page.find("id=\"chart-filled\""), std::string::npos);
  EXPECT_EQ(unfilled_page.find("id=\"map-filled\""), std::string::npos);

  // Day by day and cell by cell: filled + undistributed with the fill = undistributed without.
  const auto days_filled = test::read_csv(filled / "report" / "daily_balance.csv");
  const auto days_unfilled = test::read_csv(unfilled / "report" / "daily_balance.csv");
  ASSERT_EQ(days_filled.rows.size(), days_unfilled.rows.size());
  double filled_sum = 0, left_sum = 0, lost_sum = 0;
  long filled_cells = 0, left_cells = 0, lost_cells = 0;
  for (std::size_t d = 0; d < days_filled.rows.size(); ++d) {
    SCOPED_TRACE("day row " + std::to_string(d));
    const auto& f = days_filled.rows[d];
    const auto& u = days_unfilled.rows[d];
    if (f.at("output") == "ok" && f.at("daily_frames") == "0" && f.at("hourly_frames") == "0") continue;
    EXPECT_NEAR(test::number(f, "filled_sum_mm") + test::number(f, "undistributed_sum_mm"),
                test::number(u, "undistributed_sum_mm"), 1e-3);
    EXPECT_EQ(test::number(f, "filled_cells") + test::number(f, "undistributed_cells"),
              test::number(u, "undistributed_cells"));
    // What the fill left is what two decimals cannot hold over the day's 24 hours.
    EXPECT_LE(test::number(f, "undistributed_max_mm"), 0.005 * 24);
    EXPECT_EQ(test::number(u, "filled_sum_mm"), 0);
    EXPECT_EQ(test::number(u, "filled_cells"), 0);
    filled_sum += test::number(f, "filled_sum_mm");
    filled_cells += static_cast<long>(test::number(f, "filled_cells"));
    left_sum += test::number(f, "undistributed_sum_mm");
    left_cells += static_cast<long>(test::number(f, "undistributed_cells"));
    lost_sum += test::number(u, "undistributed_sum_mm");
    lost_cells += static_cast<long>(test::number(u, "undistributed_cells"));
  }
  EXPECT_GT(filled_cells, 50);
  EXPECT_LT(left_sum, 0.001 * lost_sum);
  const auto cells_filled = test::read_csv(filled / "report" / "cells.csv");
  const auto cells_unfilled = test::read_csv(unfilled / "report" / "cells.csv");
  ASSERT_EQ(cells_filled.rows.size(), 17u * 11u);
  double filled_by_cells = 0;
  for (std::size_t i = 0; i < cells_filled.rows.size(); ++i) {
    EXPECT_NEAR(
        test::number(cells_filled.rows[i], "filled_mm") + test::number(cells_filled.rows[i], "undistributed_mm"),
        test::number(cells_unfilled.rows[i], "undistributed_mm"), 1e-3)
        << "cell " << i + 1;
    EXPECT_EQ(test::number(cells_unfilled.rows[i], "filled_mm"), 0);
    filled_by_cells += test::number(cells_filled.rows[i], "filled_mm");
  }
  EXPECT_NEAR(filled_by_cells, filled_sum, 1e-3);

  // The lines count the cell-days of the tables; vrenk counted those it filled, the ones
  // the output's rounding lost among them.
  EXPECT_EQ(count_before(fill_line.figure, " cell-days without hourly rain"), filled_cells);
  EXPECT_EQ(count_before(loss.figure, " cell-days without hourly rain"), lost_cells);
  EXPECT_NE(fill_run.console.find(": " + std::to_string(filled_cells + left_cells) + " cell-days, "), std::string::npos)
      << fill_run.console;
  EXPECT_EQ(filled_cells + left_cells, lost_cells);
  for (const auto& project : {filled, unfilled}) test::expect_valid_page(project / "report" / "index.html");
}

}  // namespace
}  // namespace vrenk
