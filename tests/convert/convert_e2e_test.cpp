// vrenk_convert with vrenk on the example project: inputs brought in from NetCDF give the
// same run, and CDO's daily sums of the converted hourly file match vrenk's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "convert/convert_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

namespace fs = std::filesystem;
using test::convert_command;
using test::run_command;

const fs::path example = fs::path(VRENK_FIXTURES) / "../../examples/grand_river";

// A path in single quotes, for the shell.
std::string quoted(const fs::path& path) {
  std::string text = path.string();
  text.insert(0, 1, '\'');
  text += '\'';
  return text;
}

fs::path copy_example(const test::TempDir& dir, const std::string& name) {
  const fs::path project = dir / name;
  fs::copy(example, project, fs::copy_options::recursive);
  fs::create_directories(project / "debug");
  return project;
}

std::vector<double> numbers(const std::string& text) {
  std::vector<double> values;
  std::istringstream in(text);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

TEST(convert_e2e, vrenk_on_inputs_from_netcdf_gives_the_same_output) {
  test::TempDir dir;
  const fs::path original = copy_example(dir, "original");
  const fs::path converted = copy_example(dir, "converted");
  for (const char* name : {"hourly_met", "daily_met"}) {
    const std::string r2c = "radcl/" + std::string(name) + ".r2c";
    const std::string nc = std::string(name) + ".nc";
    ASSERT_EQ(run_command(converted, convert_command(r2c + " " + nc)).exit_status, 0);
    fs::remove(converted / r2c);
    ASSERT_EQ(run_command(converted, convert_command(nc + " " + r2c)).exit_status, 0);
  }
  const auto first = test::run_program(original);
  ASSERT_EQ(first.exit_status, 0) << first.console;
  const auto second = test::run_program(converted);
  ASSERT_EQ(second.exit_status, 0) << second.console;
  const std::string merged = test::without_creation_date(original / "radcl/merged_met.r2c");
  EXPECT_GT(std::count(merged.begin(), merged.end(), '\n'), 1000);
  EXPECT_EQ(merged, test::without_creation_date(converted / "radcl/merged_met.r2c"));
  EXPECT_EQ(test::read_file(original / "debug/vrenk_daily_vs_hrly.txt"),
            test::read_file(converted / "debug/vrenk_daily_vs_hrly.txt"));
}

// vrenk's day k holds the hourly frames read at hours 24(k - 1) + 1 to 24k: with the
// example's frames stamped at the end of their hour, 01:00 to 24:00 of a calendar day.
// CDO groups frames by the date of their time, so the hour ending at midnight is moved
// into its day with shifttime first.
TEST(convert_e2e, cdo_daysum_matches_vrenks_daily_sums) {
  test::TempDir dir;
  const fs::path project = copy_example(dir, "project");
  ASSERT_EQ(run_command(project, convert_command("radcl/hourly_met.r2c hourly.nc")).exit_status, 0);
  const auto run = test::run_program(project);
  ASSERT_EQ(run.exit_status, 0) << run.console;

  const auto frames = test::read_all_frames(project / "radcl/hourly_met.r2c");
  ASSERT_EQ(frames.size(), 21u * 24u);
  const std::size_t cells = frames[0].values.size();
  ASSERT_EQ(cells, 24u * 20u);

  const auto cdo = run_command(project, "cdo -s outputf,%.9g,1 -daysum -shifttime,-1hour hourly.nc");
  ASSERT_EQ(cdo.exit_status, 0) << cdo.err;
  const std::vector<double> cdo_sums = numbers(cdo.out);
  ASSERT_EQ(cdo_sums.size(), 21u * cells);

  // vrenk's daily line: the hour, the daily value and the hourly sum of the centre cell
  // (row 10, column 12 of the 20 x 24 grid).
  const std::vector<double> vrenk_lines = numbers(test::read_file(project / "debug/vrenk_daily_vs_hrly.txt"));
  const std::size_t centre = (10 - 1) * 24 + (12 - 1);
  for (std::size_t day = 0; day < 21; ++day) {
    SCOPED_TRACE("day " + std::to_string(day + 1));
    // The day's sum accumulated in frame order, as vrenk does.
    std::vector<float> sum(cells, 0.0f);
    for (std::size_t h = 0; h < 24; ++h)
      for (std::size_t i = 0; i < cells; ++i) sum[i] += frames[day * 24 + h].values[i];
    ASSERT_EQ(vrenk_lines[3 * day], 24.0 * static_cast<double>(day + 1));
    EXPECT_EQ(static_cast<float>(vrenk_lines[3 * day + 2]), sum[centre]);
    for (std::size_t i = 0; i < cells; ++i)
      ASSERT_NEAR(cdo_sums[day * cells + i], sum[i], 1e-5 * std::max(1.0f, sum[i])) << "cell " << i;
  }

  // CDO's file of daily sums, brought back as a daily input: with the hour shifted back,
  // each day's interval runs from midnight to midnight and gives the daily frame stamped
  // 01:00, as in the example's daily file.
  ASSERT_EQ(run_command(project, "cdo -s shifttime,1hour -daysum -shifttime,-1hour hourly.nc cdo_daily.nc").exit_status,
            0);
  const auto back = run_command(project, convert_command("cdo_daily.nc cdo_daily.r2c"));
  ASSERT_EQ(back.exit_status, 0) << back.err;
  const auto daily = test::read_all_frames(project / "cdo_daily.r2c");
  const auto example_daily = test::read_all_frames(project / "radcl/daily_met.r2c");
  ASSERT_EQ(daily.size(), 21u);
  for (std::size_t day = 0; day < 21; ++day) {
    EXPECT_EQ(daily[day].stamp, example_daily[day].stamp);
    for (std::size_t i = 0; i < cells; ++i)
      ASSERT_NEAR(daily[day].values[i], cdo_sums[day * cells + i], 1e-5 * std::max(1.0, cdo_sums[day * cells + i]));
  }
}

// A product on its own, coarser grid is put onto the project's grid by CDO through the
// description --cdo-grid writes of the pdl grid, converted, and merged by vrenk; the
// merge checks out.
TEST(convert_e2e, product_remapped_onto_the_model_grid_through_cdo_grid) {
  test::TempDir dir;
  const fs::path project = copy_example(dir, "project");
  const auto grid = run_command(project, convert_command("--cdo-grid basin/grid.pdl"));
  ASSERT_EQ(grid.exit_status, 0) << grid.err;
  EXPECT_EQ(grid.out.substr(0, grid.out.find('\n')),
            "# CDO grid description of basin/grid.pdl (vrenk_convert --cdo-grid): 24 x 20 cells of 0.1 x 0.1 "
            "degrees, lower-left corner -82, 42");
  EXPECT_NE(grid.out.find("gridtype  = lonlat\ngridsize  = 480\nxsize     = 24\nysize     = 20\n"), std::string::npos)
      << grid.out;
  EXPECT_NE(grid.out.find("xfirst    = -81.95\nxinc      = 0.1\n"), std::string::npos) << grid.out;
  EXPECT_NE(grid.out.find("xbounds   = -82 -81.9 -81.9 -81.8 "), std::string::npos) << grid.out;
  test::TempDir work;
  work.write("model.grid", grid.out);
  // CDO reads the description as the project's grid.
  const auto griddes = run_command(work.path(), "cdo -s griddes -const,1,model.grid");
  ASSERT_EQ(griddes.exit_status, 0) << griddes.err;
  for (const char* line :
       {"gridtype  = lonlat", "xsize     = 24", "ysize     = 20", "xfirst    = -81.95", "yfirst    = 42.05"})
    EXPECT_TRUE(test::has_line(griddes.out, line)) << line << "\n" << griddes.out;

  // The "product": the example's hourly and daily inputs on a 0.25 degree grid.
  work.write("product.grid",
             "gridtype = lonlat\nxsize = 11\nysize = 10\nxfirst = -82.25\nxinc = 0.25\nyfirst = 41.75\n"
             "yinc = 0.25\n");
  for (const char* name : {"hourly_met", "daily_met"}) {
    SCOPED_TRACE(name);
    const fs::path r2c = project / "radcl" / (std::string(name) + ".r2c");
    ASSERT_EQ(run_command(work.path(), convert_command(quoted(r2c) + " " + name + ".nc")).exit_status, 0);
    auto step = run_command(work.path(), std::string("cdo -s remapbil,product.grid ") + name + ".nc product.nc");
    ASSERT_EQ(step.exit_status, 0) << step.err;
    step = run_command(work.path(), "cdo -s remapcon,model.grid product.nc model.nc");
    ASSERT_EQ(step.exit_status, 0) << step.err;
    fs::remove(r2c);
    step = run_command(work.path(), convert_command("model.nc " + quoted(r2c)));
    ASSERT_EQ(step.exit_status, 0) << step.err;
    const auto frames = test::read_all_frames(r2c);
    ASSERT_EQ(frames.size(), std::string(name) == "daily_met" ? 21u : 504u);
  }
  const auto run = test::run_program(project);
  ASSERT_EQ(run.exit_status, 0) << run.console;
  const auto check = run_command(project, quoted(fs::path(VRENK_TOOLS_DIR) / "vrenk_checkmerge") + " --project .");
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("verdict: ok"), std::string::npos) << check.out;
}

// --start and --end with dates select vrenk's days: the hourly frames of 2 January are
// stamped 01:00 to 3 January 00:00, its daily frame 01:00; vrenk reads every frame of both
// and the merge checks out.
TEST(convert_e2e, dates_select_vrenks_days) {
  test::TempDir dir;
  const fs::path project = copy_example(dir, "project");
  for (const char* name : {"hourly_met", "daily_met"}) {
    const std::string r2c = "radcl/" + std::string(name) + ".r2c";
    ASSERT_EQ(run_command(project, convert_command(r2c + " " + name + ".nc")).exit_status, 0);
    fs::remove(project / r2c);
    const auto cut = run_command(
        project, convert_command("--start 2018-01-02 --end 2018-01-05 " + std::string(name) + ".nc " + r2c));
    ASSERT_EQ(cut.exit_status, 0) << cut.err;
  }
  const auto hourly = test::read_all_frames(project / "radcl/hourly_met.r2c");
  ASSERT_EQ(hourly.size(), 96u);
  EXPECT_EQ(hourly.front().stamp, (FrameStamp{2018, 1, 2, 1}));
  EXPECT_EQ(hourly.back().stamp, (FrameStamp{2018, 1, 6, 0}));
  const auto daily = test::read_all_frames(project / "radcl/daily_met.r2c");
  ASSERT_EQ(daily.size(), 4u);
  EXPECT_EQ(daily.front().stamp, (FrameStamp{2018, 1, 2, 1}));
  EXPECT_EQ(daily.back().stamp, (FrameStamp{2018, 1, 5, 1}));
  const auto run = test::run_program(project);
  ASSERT_EQ(run.exit_status, 0) << run.console;
  EXPECT_EQ(run.console.find("were not read"), std::string::npos) << run.console;
  const auto check = run_command(project, quoted(fs::path(VRENK_TOOLS_DIR) / "vrenk_checkmerge") + " --project .");
  EXPECT_EQ(check.exit_status, 0) << check.out << check.err;
}

}  // namespace
}  // namespace vrenk
