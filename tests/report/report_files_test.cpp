// A report replaced as a whole or not at all: the pieces of the folder swap, then real
// reports and overviews killed by the kernel in the middle of writing their files.
#include "files/report_files.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "report/report_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

namespace fs = std::filesystem;
using report::ReportFolder;

// The only file names a ReportFolder in these tests may hold. A folder holding any other entry is
// refused, and so is a directory that bears one of these names.
const std::vector<std::string> kNames = {"summary.csv", "index.html"};

// The files of a folder and their contents.
std::map<std::string, std::string> contents(const fs::path& folder) {
  // Keyed by file name, so two folders compare equal whatever order the directory lists them in.
  // Only the folder's direct entries are read.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    files[entry.path().filename().string()] = test::read_file(entry.path());
  return files;
}

// Each file's text goes out through a stream callback. Only commit() makes the new files visible
// under the folder's name; a report dropped without commit leaves the old folder as it was.
void write_report(const fs::path& folder, const std::map<std::string, std::string>& files) {
  ReportFolder report(folder, kNames, "report");
  for (const auto& [name, text] : files) report.write(name, [&](std::ostream& out) { out << text; });
  report.commit();
}

TEST(report_folder, a_new_folder_appears_whole) {
  const test::TempDir dir;
  // The parent "deep" does not exist yet, so the new folder and its parents are made. No staging
  // folder stays beside it afterwards.
  write_report(dir / "deep/report", {{"summary.csv", "new\n"}, {"index.html", "<p/>\n"}});
  EXPECT_EQ(contents(dir / "deep/report"),
            (std::map<std::string, std::string>{{"summary.csv", "new\n"}, {"index.html", "<p/>\n"}}));
  EXPECT_FALSE(fs::exists(dir / "deep/report.partial"));
}

TEST(report_folder, the_old_report_is_replaced_as_a_whole) {
  const test::TempDir dir;
  dir.write("report/summary.csv", "old\n");
  dir.write("report/index.html", "old page\n");
  // A stray .partial file inside the old folder is also gone after the swap, because the expected
  // contents below hold summary.csv alone.
  dir.write("report/index.html.partial", "left by a version that renamed file by file\n");
  // The old folder's mode is checked again on the new folder, which must carry the same
  // permissions.
  fs::permissions(dir / "report", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  // A folder left by a report that was killed: cleared first.
  dir.write("report.partial/index.html", "half a page");
  // The new report has no index.html: no old file stays beside the new ones.
  write_report(dir / "report", {{"summary.csv", "new\n"}});
  EXPECT_EQ(contents(dir / "report"), (std::map<std::string, std::string>{{"summary.csv", "new\n"}}));
  EXPECT_EQ(fs::status(dir / "report").permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  EXPECT_FALSE(fs::exists(dir / "report.partial"));
}

TEST(report_folder, a_link_to_a_folder_stays_a_link_to_the_new_report) {
  const test::TempDir dir;
  dir.write("scratch/reports/elora/summary.csv", "old\n");
  // The report path is a link to a folder elsewhere. The write must replace the folder behind the
  // link and keep the link itself.
  fs::create_directory_symlink(dir / "scratch/reports/elora", dir / "report");
  write_report(dir / "report", {{"summary.csv", "new\n"}});
  EXPECT_TRUE(fs::is_symlink(dir / "report"));
  EXPECT_EQ(test::read_file(dir / "report/summary.csv"), "new\n");
  // No staging folder is left beside the link's target.
  EXPECT_FALSE(fs::exists(dir / "scratch/reports/elora.partial"));
}

TEST(report_folder, a_folder_with_other_files_is_not_replaced) {
  for (const char* other : {"notes.txt", "basin/", "index.html/"}) {
    SCOPED_TRACE(other);
    const test::TempDir dir;
    dir.write("project/summary.csv", "old\n");
    // A trailing slash marks an entry made as a directory; the others are made as files holding
    // "mine".
    if (std::string(other).back() == '/')
      fs::create_directories(dir / "project" / other);
    else
      dir.write(std::string("project/") + other, "mine\n");
    const auto before = fs::last_write_time(dir / "project/summary.csv");
    try {
      ReportFolder report(dir / "project", kNames, "report");
      ADD_FAILURE() << "the folder was taken";
    } catch (const file_error& e) {
      EXPECT_EQ(e.path, (dir / "project").string());
      // "basin/" has no filename because it ends with a separator, so its parent_path "basin" is
      // the name the message must give.
      const std::string name = fs::path(other).has_filename() ? other : fs::path(other).parent_path().string();
      EXPECT_EQ(std::string(e.what()),
                "holds " + name + ", which is no file of a report: give the report a folder of its own");
    }
    EXPECT_EQ(test::read_file(dir / "project/summary.csv"), "old\n");
    EXPECT_EQ(fs::last_write_time(dir / "project/summary.csv"), before);
    // The refusal comes before any staging folder is made.
    EXPECT_FALSE(fs::exists(dir / "project.partial"));
  }
}

TEST(report_folder, a_report_dropped_before_its_commit_leaves_the_old_one) {
  const test::TempDir dir;
  dir.write("report/summary.csv", "old\n");
  try {
    // The ReportFolder goes out of scope through the exception without commit. The old file must
    // survive, and the half-written staging folder must be removed.
    ReportFolder report(dir / "report", kNames, "report");
    report.write("summary.csv", [](std::ostream& out) { out << "new\n"; });
    throw std::runtime_error("the page cannot be made");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(contents(dir / "report"), (std::map<std::string, std::string>{{"summary.csv", "old\n"}}));
  EXPECT_FALSE(fs::exists(dir / "report.partial"));
}

// The kernel kills a process that writes past its file size limit (SIGXFSZ): with a limit
// between the sizes of two files, the report dies while writing the larger, after the
// smaller ones were written whole.
int killed_at_size(const fs::path& dir, std::uintmax_t bytes, const std::string& arguments) {
  // For example, 2500 bytes gives (2500 + 1023) / 1024 = 3 blocks, a 3072-byte limit. Rounding up
  // can add up to 1023 bytes, which the 2048-byte margins in the callers absorb.
  const std::uintmax_t blocks = (bytes + 1023) / 1024;  // ulimit -f counts 1024-byte blocks
  // Core dumps are turned off so the kill leaves no core file in the project. The shell's status
  // for a child killed by a signal is 128 plus the signal number.
  return test::run_command("cd " + test::quoted(dir) + " && ulimit -c 0 && ulimit -f " + std::to_string(blocks) +
                           " && " + test::quoted(VRENK_REPORT_BINARY) + " " + arguments + " </dev/null");
}

TEST(report_killed, between_its_files_the_old_report_stays_whole) {
  const test::TempDir dir;
  const fs::path project = dir / "storms";
  ASSERT_EQ(test::run_command(test::quoted(std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject") + " --out " +
                              test::quoted(project) + " --nx 40 --ny 40 --days 10 --seed 4"),
            0);
  ASSERT_EQ(test::run_program(project).exit_status, 0);
  ASSERT_EQ(test::run_report(project, "--quiet").exit_status, 0);
  const auto old_report = contents(project / "report");
  // The five report files, checked so that size() below finds each name.
  ASSERT_EQ(old_report.size(), 5u);
  const auto size = [&](const char* name) { return static_cast<std::uintmax_t>(old_report.at(name).size()); };
  // The next report differs in every file: the output is gone.
  fs::remove(project / "radcl" / "merged_met.r2c");

  // Files are written in the order daily_balance.csv, cells.csv, summary.csv, sources.csv,
  // index.html.
  struct Point {
    const char* killed_in;
    std::uintmax_t limit;
  };
  // Any limit above the largest of the three middle CSVs lets all of them be written whole, so the
  // kill lands in index.html.
  const std::uintmax_t csvs = std::max({size("cells.csv"), size("summary.csv"), size("sources.csv")});
  // The first point lets daily_balance.csv through and dies in cells.csv. The second dies in the
  // last file.
  for (const Point& point : {Point{"cells.csv", size("daily_balance.csv") + 2048}, Point{"index.html", csvs + 2048}}) {
    SCOPED_TRACE(point.killed_in);
    // The file meant to be cut must exceed the limit by more than the rounding slack, or the run
    // could finish and the test would prove nothing.
    ASSERT_GT(size(point.killed_in), point.limit + 2048);
    EXPECT_EQ(killed_at_size(project, point.limit, "--quiet"), 128 + SIGXFSZ);
    EXPECT_EQ(contents(project / "report"), old_report);
    // What it had written stays aside, under the name no reader opens.
    EXPECT_TRUE(fs::exists(project / "report.partial" / "daily_balance.csv"));
  }
  // A full run after the kills must clear the staging folder left behind. Every file must then
  // differ from the old report, so the old report was not merely kept.
  ASSERT_EQ(test::run_report(project, "--quiet").exit_status, 0);
  EXPECT_FALSE(fs::exists(project / "report.partial"));
  const auto new_report = contents(project / "report");
  ASSERT_EQ(new_report.size(), 5u);
  for (const auto& [name, text] : new_report) EXPECT_NE(text, old_report.at(name)) << name;
}

TEST(overview_killed, while_writing_its_page_the_old_overview_stays_whole) {
  const test::TempDir dir;
  std::string projects;
  for (const char* name : {"a", "b", "c"}) {
    ASSERT_EQ(test::run_command(test::quoted(std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject") + " --out " +
                                test::quoted(dir / name) + " --nx 5 --ny 4 --days 2"),
              0);
    ASSERT_EQ(test::run_program(dir / name).exit_status, 0);
    ASSERT_EQ(test::run_report(dir / name, "--quiet").exit_status, 0);
    projects += std::string(" ") + name;
  }
  // The old overview covers only a and b, while the killed run and the final run use all three
  // projects, so a finished new overview must differ from the old one.
  ASSERT_EQ(test::run_report(dir.path(), "--overview overview a b").exit_status, 0);
  const auto old_overview = contents(dir / "overview");
  ASSERT_EQ(old_overview.size(), 2u);
  // overview.csv fits under this limit; index.html, checked on the next line, is well above it, so
  // the run dies on the page.
  const std::uintmax_t limit = old_overview.at("overview.csv").size() + 1024;
  ASSERT_GT(old_overview.at("index.html").size(), limit + 2048);
  EXPECT_EQ(killed_at_size(dir.path(), limit, "--overview overview" + projects), 128 + SIGXFSZ);
  EXPECT_EQ(contents(dir / "overview"), old_overview);
  ASSERT_EQ(test::run_report(dir.path(), "--overview overview" + projects).exit_status, 0);
  EXPECT_NE(contents(dir / "overview"), old_overview);
  EXPECT_FALSE(fs::exists(dir / "overview.partial"));
}

}  // namespace
}  // namespace vrenk
