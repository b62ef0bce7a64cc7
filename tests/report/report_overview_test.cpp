// Many basins: three generated projects run through vrenk and vrenk_report with GNU
// parallel, as the README shows it, then one overview of them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

namespace fs = std::filesystem;

TEST(report_overview, gnu_parallel_then_one_overview) {
  ASSERT_EQ(test::run_command("command -v parallel && command -v xmllint"), 0)
      << "GNU parallel and xmllint are needed: run scripts/setup.sh";
  const test::TempDir dir;
  const std::string tools = VRENK_TOOLS_DIR;
  for (const auto& [name, seed] : std::vector<std::pair<std::string, int>>{{"elora", 3}, {"nith", 5}, {"speed", 7}})
    ASSERT_EQ(test::run_command(test::quoted(tools + "/vrenk_genproject") + " --out " +
                                test::quoted(dir / ("basins/" + name)) + " --nx 8 --ny 6 --days 4 --seed " +
                                std::to_string(seed)),
              0);
  // One basin's gauge grids stamped at 12:00: its report is red.
  const fs::path daily = dir / "basins/speed/radcl/daily_met.r2c";
  std::string text = test::read_file(daily);
  for (std::size_t at = 0; (at = text.find(" 01:00:00.000\"", at)) != std::string::npos; ++at)
    text.replace(at, 6, " 12:00");
  test::write_file(daily, text);
  fs::create_directories(dir / "basins/empty");  // a directory where nothing ran

  // The README's command, with the built programs first on the PATH.
  const std::string path =
      "PATH=" + test::quoted(fs::path(VRENK_BINARY).parent_path()) + ":" + test::quoted(tools) + ":\"$PATH\"";
  std::string said;
  ASSERT_EQ(test::run_command("cd " + test::quoted(dir.path()) + " && " + path +
                                  " parallel --will-cite 'cd {} && vrenk </dev/null >vrenk.log && vrenk_report' ::: "
                                  "basins/elora/ basins/nith/ basins/speed/",
                              &said),
            0)
      << said;
  for (const char* basin : {"elora", "nith", "speed"})
    EXPECT_TRUE(fs::exists(dir / "basins" / basin / "report" / "summary.csv")) << basin;

  ASSERT_EQ(
      test::run_command(
          "cd " + test::quoted(dir.path()) + " && " + path + " vrenk_report --overview overview basins/*/", &said),
      0)
      << said;
  EXPECT_EQ(said, "vrenk_report: 4 projects: 1 red, 0 amber, 2 green, 1 without report -> " +
                      (fs::canonical(dir.path()) / "overview/index.html").string() + "\n");
  const auto table = test::read_csv(dir / "overview" / "overview.csv");
  ASSERT_EQ(table.rows.size(), 4u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"basins/elora/", "green"}, {"basins/empty/", "missing"}, {"basins/nith/", "green"}, {"basins/speed/", "red"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].first);
    const auto& row = table.rows[i];
    EXPECT_EQ(row.at("directory"), expected[i].first);
    EXPECT_EQ(row.at("state"), expected[i].second);
    if (expected[i].second == "missing") {
      EXPECT_EQ(row.at("report"), "");
      continue;
    }
    // The link leads from the overview to the project's own page; the figures are its
    // summary.csv's.
    EXPECT_TRUE(fs::exists(dir / "overview" / row.at("report"))) << row.at("report");
    const auto own = test::read_csv(dir / expected[i].first / "report" / "summary.csv");
    for (const char* column : {"project", "frames_read", "days_line_up", "daily_mean_mm", "output_mean_mm",
                               "undistributed_share", "removed_share"})
      EXPECT_EQ(row.at(column), own.rows[0].at(column)) << column;
  }
  EXPECT_EQ(table.rows[3].at("frames_read"), "red");
  EXPECT_EQ(table.rows[3].at("days_line_up"), "red");

  // The page: well-formed, worst first, with a link per project.
  EXPECT_EQ(test::run_command("xmllint --noout --nonet " + test::quoted(dir / "overview/index.html"), &said), 0)
      << said;
  const std::string page = test::read_file(dir / "overview/index.html");
  const std::size_t speed = page.find(">basins/speed/</a>");
  const std::size_t empty = page.find(">basins/empty/</a>");
  const std::size_t elora = page.find(">basins/elora/</a>");
  ASSERT_NE(speed, std::string::npos);
  EXPECT_LT(speed, empty);
  EXPECT_LT(empty, elora);
  EXPECT_NE(page.find("<a href=\"../basins/elora/report/index.html\">"), std::string::npos);
  EXPECT_NE(page.find("no report: run vrenk_report in it"), std::string::npos);
}

}  // namespace
}  // namespace vrenk

namespace vrenk {
namespace {

// The Slurm array job script, run as task 2 of a list of two projects (its #SBATCH lines
// are comments to bash): vrenk and the report run in the second project only.
TEST(report_overview, slurm_array_task_runs_its_own_project) {
  const test::TempDir dir;
  const std::string tools = VRENK_TOOLS_DIR;
  for (const char* name : {"a", "b"})
    ASSERT_EQ(test::run_command(test::quoted(tools + "/vrenk_genproject") + " --out " +
                                test::quoted(dir / ("basins/" + std::string(name))) + " --nx 5 --ny 4 --days 2"),
              0);
  dir.write("projects.txt", "basins/a/\nbasins/b/\n");
  const std::string path = "PATH=" + test::quoted(std::filesystem::path(VRENK_BINARY).parent_path()) + ":" +
                           test::quoted(tools) + ":\"$PATH\"";
  std::string said;
  EXPECT_EQ(
      test::run_command("cd " + test::quoted(dir.path()) + " && " + path + " SLURM_ARRAY_TASK_ID=2 bash " +
                            test::quoted(std::string(VRENK_SOURCE_DIR) + "/scripts/slurm-reports.sh") + " projects.txt",
                        &said),
      0)
      << said;
  EXPECT_FALSE(std::filesystem::exists(dir / "basins/a/report"));
  EXPECT_TRUE(std::filesystem::exists(dir / "basins/b/report/summary.csv"));
  EXPECT_TRUE(std::filesystem::exists(dir / "basins/b/radcl/merged_met.r2c"));
  EXPECT_EQ(
      test::run_command("cd " + test::quoted(dir.path()) + " && SLURM_ARRAY_TASK_ID=3 bash " +
                        test::quoted(std::string(VRENK_SOURCE_DIR) + "/scripts/slurm-reports.sh") + " projects.txt"),
      2);
}

}  // namespace
}  // namespace vrenk
