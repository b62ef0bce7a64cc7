// Input frames are read ahead of the run on threads of their own. Whatever a read meets
// ahead (a bad data row, a file that ends inside a frame) must stop the
// run only when the run reaches that frame, with the same lines before it and the same files
// left behind as a run on one thread; a full disk must stop it where it stops it now.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/fixture_project.hpp"

namespace vrenk {
namespace {

using test::FixtureFrame;
using test::FixtureProject;

// Hourly frames for `days` days from 2018-01-01 01:00 and one daily frame a day, on a
// cols x rows grid, with rain in every cell at most hours.
void write_project(FixtureProject& project, int cols, int rows, int days) {
  project.write_event(2018, 1, 1);
  project.write_pdl(cols, rows);
  const std::size_t cells = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
  std::vector<FixtureFrame> hourly;
  std::vector<FixtureFrame> daily;
  for (int hour = 1; hour <= 24 * days; ++hour) {
    std::vector<float> values(cells);
    for (std::size_t i = 0; i < cells; ++i)
      values[i] = static_cast<float>((i * 7 + static_cast<std::size_t>(hour)) % 5);
    hourly.push_back({test::january_stamp(1 + hour / 24, hour % 24), values});
  }
  for (int day = 1; day <= days; ++day)
    daily.push_back({test::january_stamp(day, 1), std::vector<float>(cells, 50.0f)});
  project.write_r2c("radcl/hourly_met.r2c", cols, rows, hourly);
  project.write_r2c("radcl/daily_met.r2c", cols, rows, daily);
}

// Replaces the line `offset` lines after the frame line of frame `frame` (0: the frame line).
void replace_line(FixtureProject& project, const std::string& name, int frame, int offset, const std::string& text) {
  std::vector<std::string> lines = test::split_lines(test::read_file(project.path() / name));
  const std::string start = ":Frame " + std::to_string(frame) + " ";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(start, 0) != 0) continue;
    lines[i + static_cast<std::size_t>(offset)] = text;
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    test::write_file(project.path() / name, out);
    return;
  }
  FAIL() << "no frame " << frame << " in " << name;
}

// Cuts the file right after the first data row of frame `frame`.
void cut_after_first_row(FixtureProject& project, const std::string& name, int frame) {
  const std::string text = test::read_file(project.path() / name);
  const std::size_t at = text.find(":Frame " + std::to_string(frame) + " ");
  ASSERT_NE(at, std::string::npos);
  const std::size_t row_end = text.find('\n', text.find('\n', at) + 1);
  test::write_file(project.path() / name, text.substr(0, row_end + 1));
}

// Everything a run leaves: the console, the exit status and every file of the project.
std::string outcome(const FixtureProject& project, const test::ProgramResult& result) {
  std::string all = "exit " + std::to_string(result.exit_status) + "\n" + result.console;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(project.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string text = test::read_file(entry.path());
    all += "== " + std::filesystem::relative(entry.path(), project.path()).string() + "\n" + text;
  }
  return all;
}

struct AheadCase {
  std::string name;
  int cols, rows, days;
  std::function<void(FixtureProject&)> breakage;
  std::vector<std::string> console_tail;  // how the run ends
  std::string last_clock_line;            // the debug log's last clock line: where it stopped
};

std::vector<std::string> last_lines(const std::string& text, std::size_t count) {
  const std::vector<std::string> lines = test::split_lines(text);
  if (lines.size() < count) return lines;
  return {lines.end() - static_cast<std::ptrdiff_t>(count), lines.end()};
}

std::string last_clock_line(const std::string& log) {
  const std::vector<std::string> lines = test::split_lines(log);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->rfind("       Now", 0) == 0) return *it;
  return {};
}

std::vector<std::string> row_stop(int hour, int row, int unit, const std::string& name, int cols) {
  return {" frameHour " + std::to_string(hour),
          " last data read:",
          " row   =  " + std::to_string(row) + "  column=  " + std::to_string(cols + 1),
          " unit number  " + std::to_string(unit),
          " file name    " + name,
          "",
          " program aborted - read_r2c @ 364"};
}

TEST(read_ahead, errors_met_ahead_stop_the_run_at_their_frame_as_on_one_thread) {
  const std::string hourly = "radcl/hourly_met.r2c";
  const std::string daily = "radcl/daily_met.r2c";
  std::vector<AheadCase> cases = {
      {"bad data row in the hourly file, frames ahead of the next daily frame", 3, 2, 3,
       [&](FixtureProject& p) { replace_line(p, hourly, 30, 2, "1.0 abc 2.0"); }, row_stop(30, 2, 295, hourly, 3),
       "       Now    2018       1       2       6"},
      {"hourly file ending inside a frame", 3, 2, 3, [&](FixtureProject& p) { cut_after_first_row(p, hourly, 41); },
       row_stop(41, 2, 295, hourly, 3), "       Now    2018       1       2      17"},
      {"bad data row in the second daily frame", 3, 2, 3,
       [&](FixtureProject& p) { replace_line(p, daily, 2, 1, "x 1 1"); }, row_stop(25, 1, 298, daily, 3),
       "       Now    2018       1       2       1"},
  };
  if (std::filesystem::exists("/dev/full")) {
    // Frames of 90 x 90 values fill the output's buffer within the second day, whose end
    // writes it out; the bad row at hour 60, read ahead by then, must not be what stops it.
    cases.push_back({"output on a full disk before a bad row ahead",
                     90,
                     90,
                     3,
                     [&](FixtureProject& p) {
                       p.write_event(2018, 1, 1, ":griddedrainfile /dev/full\n");
                       replace_line(p, hourly, 60, 3, "bad");
                     },
                     {"ERROR: the file /dev/full cannot be read or written: No space left on device",
                      "Program aborted: file error"},
                     "       Now    2018       1       2      24"});
  }
  for (const AheadCase& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureProject ahead;
    FixtureProject one_thread;
    for (FixtureProject* project : {&ahead, &one_thread}) {
      write_project(*project, c.cols, c.rows, c.days);
      c.breakage(*project);
    }
    // Helper threads whatever the size of the frames: by default small ones are read on
    // the run's own thread.
    const test::ProgramResult with_threads = test::run_program(
        ahead.path(), {}, std::string("SOURCE_DATE_EPOCH=") + test::test_source_date_epoch + " VRENK_THREADS=2");
    const test::ProgramResult without = test::run_program(
        one_thread.path(), {}, std::string("SOURCE_DATE_EPOCH=") + test::test_source_date_epoch + " VRENK_THREADS=1");
    EXPECT_EQ(with_threads.exit_status, 1);
    EXPECT_EQ(last_lines(with_threads.console, c.console_tail.size()), c.console_tail);
    EXPECT_EQ(last_clock_line(test::read_file(ahead.path() / "debug/vrenk_debug.txt")), c.last_clock_line);
    EXPECT_EQ(outcome(ahead, with_threads), outcome(one_thread, without));
  }
}

// Under a limit on the process's memory (`ulimit -v`), the helper threads take little of
// it: a run that fits on one thread also ends normally with them, and writes the same.
TEST(read_ahead, a_run_under_a_memory_limit_ends_normally_with_helper_threads) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
  std::vector<std::string> outcomes;
  for (const char* threads : {"1", "2"}) {
    SCOPED_TRACE(threads);
    FixtureProject project;
    write_project(project, 60, 50, 2);
    const std::string command =
        "cd '" + project.path().string() + "' && ulimit -v 19456 && env VRENK_THREADS=" + threads +
        " SOURCE_DATE_EPOCH=" + test::test_source_date_epoch + " '" + VRENK_BINARY + "' < /dev/null > .console 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    test::ProgramResult result{WEXITSTATUS(status), test::read_file(project.path() / ".console")};
    std::filesystem::remove(project.path() / ".console");
    EXPECT_EQ(result.exit_status, 0) << result.console;
    outcomes.push_back(outcome(project, result));
  }
  EXPECT_EQ(outcomes[0], outcomes[1]);
#endif
}

// The helper threads need no more memory than the run's own thread: under every limit on
// the process's memory (`ulimit -v`) that a run on one thread fits in, from the least one
// up, a run with helpers (by default, and asked for with VRENK_THREADS=2) ends normally
// too and leaves the same files. On the generated project of 128 x 64 cells and 5 days
// the default run used to stop with "not enough memory" 1.4 MB above the least limit.
TEST(read_ahead, helpers_need_no_more_memory_than_one_thread) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#else
  namespace fs = std::filesystem;
  test::TempDir dir;
  const fs::path generated = dir / "generated";
  const std::string generate = "'" + std::string(VRENK_TOOLS_DIR) + "/vrenk_genproject' --out '" +
                               generated.string() + "' --nx 128 --ny 64 --days 5 > /dev/null";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  fs::create_directories(generated / "debug");

  int runs = 0;
  // A run on a fresh copy of the project under a limit of `kilobytes`.
  const auto run = [&](int kilobytes, const std::string& threads) {
    const fs::path project = dir / ("run" + std::to_string(++runs));
    fs::copy(generated, project, fs::copy_options::recursive);
    const std::string command = "cd '" + project.string() + "' && ulimit -v " + std::to_string(kilobytes) +
                                " && env " + (threads.empty() ? "" : "VRENK_THREADS=" + threads + " ") +
                                "SOURCE_DATE_EPOCH=" + test::test_source_date_epoch + " '" + VRENK_BINARY +
                                "' < /dev/null > ../console 2>&1";
    const int status = std::system(command.c_str());
    std::string all = "exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + "\n" +
                      test::read_file(dir / "console");
    for (const char* name : {"radcl/merged_met.r2c", "debug/vrenk_debug.txt", "debug/vrenk_daily_vs_hrly.txt"})
      all += std::string("== ") + name + "\n" + (fs::exists(project / name) ? test::read_file(project / name) : "");
    fs::remove_all(project);
    return all;
  };
  const auto ended_normally = [](const std::string& outcome) { return outcome.rfind("exit 0\n", 0) == 0; };

  // The least limit of a run on one thread, to 16 KB.
  int fails = 4096, fits = 65536;
  ASSERT_TRUE(ended_normally(run(fits, "1")));
  while (fits - fails > 16) {
    const int middle = (fails + fits) / 2;
    (ended_normally(run(middle, "1")) ? fits : fails) = middle;
  }
  for (int kilobytes = fits; kilobytes <= fits + 2048; kilobytes += 256) {
    SCOPED_TRACE(testing::Message() << "ulimit -v " << kilobytes << " (one thread fits from " << fits << ")");
    const std::string one_thread = run(kilobytes, "1");
    ASSERT_TRUE(ended_normally(one_thread)) << one_thread.substr(0, 2000);
    for (const char* threads : {"", "2"}) {
      SCOPED_TRACE(threads);
      const std::string helpers = run(kilobytes, threads);
      EXPECT_TRUE(ended_normally(helpers)) << helpers.substr(0, 2000);
      EXPECT_EQ(helpers, one_thread);
    }
  }
#endif
}

}  // namespace
}  // namespace vrenk
