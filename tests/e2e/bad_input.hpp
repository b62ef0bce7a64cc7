#pragma once
// Runs of the built program on broken projects: each case breaks one input of a small
// valid project and says how the run must end, by the last console lines, the exit
// status and the last lines of the debug log.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/fixture_project.hpp"

namespace vrenk::test {

struct RunCase {
  std::string name;
  std::function<void(FixtureProject&)> setup;  // breaks the valid project
  std::vector<std::string> console_tail;       // the last console lines, exactly
  // The last lines of the debug log; an empty list: the log is empty; nullopt: there is
  // no regular debug log to look at (missing directory, a device in its place).
  std::optional<std::vector<std::string>> debug_tail;
  int exit_status = 1;
  std::function<void(const FixtureProject&)> check_files = {};  // further checks of the files left behind
};

/// A valid project: a 2 x 2 grid, an event starting 2018-01-01, hourly frames at hours 1
/// to 3 and one daily frame. Its run ends normally.
void write_valid_project(FixtureProject& project);

/// The r2c header that FixtureProject writes, for hand-made r2c files; `extra` lines go
/// before ":endHeader".
std::string r2c_header(int cols, int rows, const std::string& extra = {});
/// A frame line: ":Frame", the number twice and the stamp in double quotes.
std::string frame_line(int number, const std::string& stamp);

/// Runs the program on the case's project and checks how the run ended.
void expect_run(const RunCase& run_case);

/// `text` blank-padded to `width` characters.
std::string padded(const std::string& text, std::size_t width);

// Debug-log endings that many cases share.
/// The end of the settings echo of an event read.
std::vector<std::string> settings_echo_end();
/// The end of the pdl header read, just before the first event starts.
std::vector<std::string> pdl_read_end();
/// The clock lines of hour 1 of an event starting 2018-01-01.
std::vector<std::string> first_hour_lines();
/// The clock line of the last hour of a 2018 event: the loop ends at 2019-01-01 hour 24.
std::string last_hour_line();
/// The message lines of an unrecognized event keyword.
std::vector<std::string> unrecognized_keyword(const std::string& keyword);

}  // namespace vrenk::test
