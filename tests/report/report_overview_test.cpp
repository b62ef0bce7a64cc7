// Many basins: generated projects run through vrenk and vrenk_report with GNU parallel,
// with the README's own commands, then one overview of them all; re-runs of one basin
// that stop, with and without its report.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "e2e/fixture_project.hpp"
#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

namespace fs = std::filesystem;

// The README's command line that starts with `start` (in an indented block), as it stands.
std::string readme_command(const std::string& start) {
  for (const std::string& line : test::split_lines(test::read_file(fs::path(VRENK_SOURCE_DIR) / "README.md")))
    if (line.rfind("    " + start, 0) == 0) return line.substr(4);
  ADD_FAILURE() << "no command '" << start << "...' in the README";
  return "false";
}

struct Basins {
  test::TempDir dir;
  std::string path = "PATH=" + test::quoted(fs::path(VRENK_BINARY).parent_path()) + ":" +
                     test::quoted(std::string(VRENK_TOOLS_DIR)) + ":\"$PATH\"";
  // Runs a shell command in the folder that holds basins/, the built programs first on the PATH.
  int run(const std::string& command, std::string* said = nullptr) const {
    return test::run_command("cd " + test::quoted(dir.path()) + " && export " + path + " && " + command, said);
  }
  // overview/overview.csv's state column, by directory.
  std::map<std::string, std::string> states() const {
    std::map<std::string, std::string> out;
    for (const auto& row : test::read_csv(dir / "overview" / "overview.csv").rows)
      out[row.at("directory")] = row.at("state");
    return out;
  }
  std::string page() const { return test::read_file(dir / "overview" / "index.html"); }
};

TEST(report_overview, readme_recipe_with_gnu_parallel_then_a_rerun_that_stops) {
  ASSERT_EQ(test::run_command("command -v parallel && command -v xmllint"), 0)
      << "GNU parallel and xmllint are needed: run scripts/setup.sh";
  Basins b;
  for (const auto& [name, seed] : std::vector<std::pair<std::string, int>>{{"elora", 3}, {"nith", 5}, {"speed", 7}})
    ASSERT_EQ(b.run(test::quoted(std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject") + " --out basins/" + name +
                    " --nx 8 --ny 6 --days 4 --seed " + std::to_string(seed)),
              0);
  // One basin's gauge grids stamped at 12:00: its report is red.
  const fs::path speed_daily = b.dir / "basins/speed/radcl/daily_met.r2c";
  std::string text = test::read_file(speed_daily);
  for (std::size_t at = 0; (at = text.find(" 01:00:00.000\"", at)) != std::string::npos; ++at)
    text.replace(at, 6, " 12:00");
  test::write_file(speed_daily, text);

  const std::string recipe = readme_command("parallel ");
  const std::string overview = readme_command("vrenk_report --overview ");
  EXPECT_NE(recipe.find("::: basins/*/"), std::string::npos) << recipe;
  std::string said;
  ASSERT_EQ(b.run(recipe, &said), 0) << said;
  fs::create_directories(b.dir / "basins/empty");  // a directory where nothing ran
  ASSERT_EQ(b.run(overview, &said), 0) << said;
  const std::string arrow = " -> " + (fs::canonical(b.dir.path()) / "overview/index.html").string() + "\n";
  EXPECT_EQ(said, "vrenk_report: 4 projects: 1 red, 0 stale, 0 amber, 2 green, 1 without report" + arrow);
  const std::map<std::string, std::string> first = {
      {"basins/elora/", "green"}, {"basins/empty/", "missing"}, {"basins/nith/", "green"}, {"basins/speed/", "red"}};
  EXPECT_EQ(b.states(), first);

  // The overview's rows are the reports' own: link, figures and states.
  const auto table = test::read_csv(b.dir / "overview" / "overview.csv");
  ASSERT_EQ(table.rows.size(), 4u);
  for (const auto& row : table.rows) {
    SCOPED_TRACE(row.at("directory"));
    if (row.at("state") == "missing") {
      EXPECT_EQ(row.at("report"), "");
      continue;
    }
    EXPECT_TRUE(fs::exists(b.dir / "overview" / row.at("report"))) << row.at("report");
    const auto own = test::read_csv(b.dir / row.at("directory") / "report" / "summary.csv");
    for (const char* column : {"project", "state", "frames_read", "days_line_up", "daily_mean_mm", "output_mean_mm",
                               "undistributed_share", "removed_share"})
      EXPECT_EQ(row.at(column), own.rows[0].at(column)) << column;
  }
  EXPECT_EQ(table.rows[3].at("frames_read"), "red");
  EXPECT_EQ(table.rows[3].at("days_line_up"), "red");

  // A bad value in nith's third gauge grid: vrenk stops when it is due, on 2018-01-03.
  const fs::path nith_daily = b.dir / "basins/nith/radcl/daily_met.r2c";
  text = test::read_file(nith_daily);
  const std::size_t value = text.find("0.00", text.find('\n', text.find(":Frame 3 3")));
  ASSERT_NE(value, std::string::npos);
  text.replace(value, 4, "0.x0");
  test::write_file(nith_daily, text);

  // vrenk run again alone, as a recipe that skips the report after a stop would: nith's
  // green report is out of date, and so is elora's, whose vrenk ran again too.
  EXPECT_EQ(b.run("cd basins/nith && vrenk </dev/null >/dev/null"), 1);
  EXPECT_EQ(b.run("cd basins/elora && vrenk </dev/null >/dev/null"), 0);
  ASSERT_EQ(b.run(overview, &said), 0) << said;
  EXPECT_EQ(said, "vrenk_report: 4 projects: 1 red, 2 stale, 0 amber, 0 green, 1 without report" + arrow);
  std::map<std::string, std::string> stale = first;
  stale["basins/nith/"] = stale["basins/elora/"] = "stale";
  EXPECT_EQ(b.states(), stale);
  std::string page = b.page();
  EXPECT_NE(page.find("Out of date: radcl\\daily_met.r2c changed; vrenk stopped after this report: it left "
                      "radcl\\merged_met.r2c.partial; vrenk ran after this report: debug/vrenk_debug.txt changed. Run "
                      "vrenk_report in it"),
            std::string::npos);
  EXPECT_NE(page.find("Out of date: radcl\\merged_met.r2c changed; vrenk ran after this report: "
                      "debug/vrenk_debug.txt changed."),
            std::string::npos);
  // Worst first: red, stale, missing.
  EXPECT_LT(page.find(">basins/speed/</a>"), page.find(">basins/elora/</a>"));
  EXPECT_LT(page.find(">basins/nith/</a>"), page.find(">basins/empty/</a>"));

  // The README's recipe again: every report is made afresh, nith's red where its run
  // stopped. GNU parallel counts the one job that failed: nothing can be reported in the
  // empty directory.
  ASSERT_EQ(b.run(recipe, &said), 1) << said;
  ASSERT_EQ(b.run(overview, &said), 0) << said;
  EXPECT_EQ(said, "vrenk_report: 4 projects: 2 red, 0 stale, 0 amber, 1 green, 1 without report" + arrow);
  std::map<std::string, std::string> rerun = first;
  rerun["basins/nith/"] = "red";
  EXPECT_EQ(b.states(), rerun);
  page = b.page();
  const std::size_t nith = page.find(">basins/nith/</a>");
  ASSERT_NE(nith, std::string::npos);
  const std::string row = page.substr(nith, page.find("</tr>", nith) - nith);
  EXPECT_NE(row.find("<td>2<br/><b>stopped on 2018-01-03</b></td>"), std::string::npos) << row;
  EXPECT_NE(row.find("title=\"output complete: red\""), std::string::npos) << row;
  test::expect_valid_page(b.dir / "overview/index.html");
}

// The overview page in a browser: its key, and the colours of its states on screen.
TEST(report_overview, chromium_renders_the_overview_with_its_key) {
  Basins b;
  for (const char* name : {"a", "b"})
    ASSERT_EQ(b.run(test::quoted(std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject") + " --out basins/" + name +
                    " --nx 5 --ny 4 --days 2"),
              0);
  ASSERT_EQ(b.run("cd basins/a && vrenk </dev/null >/dev/null && vrenk_report --quiet >/dev/null"), 0);
  ASSERT_EQ(b.run("cd basins/b && vrenk </dev/null >/dev/null && vrenk_report --quiet >/dev/null"), 0);
  ASSERT_EQ(b.run("cd basins/b && vrenk </dev/null >/dev/null"), 0);  // b's report is now stale
  ASSERT_EQ(b.run("vrenk_report --overview overview basins/a basins/b basins/none"), 0);
  const fs::path page = b.dir / "overview/index.html";
  test::expect_valid_page(page);

  const test::TempDir profile;
  std::string dom;
  ASSERT_EQ(test::run_command(
                test::browser(profile.path().string(), "--dump-dom file://" + page.string()) + " 2>/dev/null", &dom),
            0);
  EXPECT_NE(dom.find("<p class=\"key\" id=\"key\">Key: <span class=\"state green\">✓</span> the check passed, "
                     "<span class=\"state amber\">!</span> look at it, <span class=\"state red\">✗</span> it failed"),
            std::string::npos)
      << dom;
  EXPECT_NE(dom.find("<td class=\"state stale\">stale</td>"), std::string::npos);
  EXPECT_NE(dom.find("<td class=\"text\" colspan=\"19\">no such directory</td>"), std::string::npos);

  const std::string shot = (b.dir / "overview.png").string();
  ASSERT_EQ(
      test::run_command(test::browser(profile.path().string(),
                                      "--screenshot=" + shot + " --window-size=1200,800 file://" + page.string()) +
                        " 2>/dev/null"),
      0);
  test::Image image;
  ASSERT_TRUE(test::read_png(shot, image));
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < static_cast<std::size_t>(image.width) * image.height; ++i)
    colours.insert(test::colour_at(image, i));
  for (const std::uint32_t painted : {0xe5f5e0u, 0xe8e0f0u, 0xeeeeeeu, 0xfde0ddu, 0xfff3d6u})
    EXPECT_EQ(colours.count(painted), 1u) << std::hex << painted;  // the key shows each state's colour
}

// One project: counted as one, and a share below 0.1 % written so that the page parses.
TEST(report_overview, one_project_with_a_share_below_a_tenth_of_a_percent) {
  test::FixtureProject project;
  project.write_event(2018, 1, 1);
  project.write_pdl(2, 2);
  project.write_r2c("radcl/hourly_met.r2c", 2, 2,
                    {{test::january_stamp(1, 1), {1, 0, 1, 1}}, {test::january_stamp(1, 2), {1, 0, 1, 1}}});
  // Cell r1c2 has 0.2 mm of gauge rain and no hourly rain: 0.2 of 600.2 mm undistributed.
  project.write_r2c("radcl/daily_met.r2c", 2, 2, {{test::january_stamp(1, 1), {200, 0.2, 200, 200}}});
  ASSERT_EQ(test::run_program(project.path()).exit_status, 0);
  ASSERT_EQ(test::run_report(project.path(), "--quiet").exit_status, 0);
  const auto result = test::run_report(project.path(), "--overview overview .");
  ASSERT_EQ(result.exit_status, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find(" ->")),
            "vrenk_report: 1 project: 1 red, 0 stale, 0 amber, 0 green, 0 without report");
  const fs::path page = project.path() / "overview/index.html";
  const std::string html = test::read_file(page);
  EXPECT_NE(html.find("<title>Merge reports: overview of 1 project</title>"), std::string::npos);
  EXPECT_NE(html.find("<h1>Merge reports: 1 project</h1>"), std::string::npos);
  EXPECT_NE(html.find("<td>&lt; 0.1 %</td>"), std::string::npos);
  test::expect_valid_page(page);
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
