/*
 * Helpers for end-to-end runs of the program on broken projects. write_valid_project lays down the
 * baseline that each case starts from, and r2c_header and frame_line let cases hand-write r2c
 * files in the same layout. expect_run drives one RunCase: a fresh project, the baseline, the
 * case's setup and one run, then checks of the console tail, the exit status, the optional file
 * check and the debug-log tail. The other functions return expected lines that many cases share.
 */
#include "e2e/bad_input.hpp"

#include <gtest/gtest.h>

namespace vrenk::test {

void write_valid_project(FixtureProject& project) {
  project.write_event(2018, 1, 1);
  project.write_pdl(2, 2);
  // Three hourly frames of four values each, one value per cell of the 2 x 2 grid; the daily file
  // below has a single frame, at hour 1.
  project.write_r2c(
      "radcl/hourly_met.r2c", 2, 2,
      {{january_stamp(1, 1), {1, 0, 2, 0}}, {january_stamp(1, 2), {1, 1, 0, 0}}, {january_stamp(1, 3), {2, 3, 0, 1}}});
  project.write_r2c("radcl/daily_met.r2c", 2, 2, {{january_stamp(1, 1), {8, 2, 2, 5}}});
}

// Only the counts vary; projection, origin and spacing are fixed. `extra` is copied verbatim, so
// each of its lines must end with "\n".
std::string r2c_header(int cols, int rows, const std::string& extra) {
  std::string text = "########################################\n:FileType r2c  ASCII  EnSim 1.0\n#\n";
  text += ":Projection LatLong\n:Ellipsoid WGS84\n";
  text += ":xOrigin -80.500\n:yOrigin 43.250\n";
  text += ":xCount " + std::to_string(cols) + "\n:yCount " + std::to_string(rows) + "\n";
  text += ":xDelta 0.050\n:yDelta 0.050\n";
  text += extra;
  text += ":endHeader\n";
  return text;
}

std::string frame_line(int number, const std::string& stamp) {
  // For example, frame_line(3, "s") gives :Frame 3 3 "s" followed by a newline.
  return ":Frame " + std::to_string(number) + " " + std::to_string(number) + " \"" + stamp + "\"\n";
}

namespace {

// Keeps the last `count` lines, or all of them when there are fewer, so a short output fails the
// comparison on its length instead of reading before the start; a count of 0 gives an empty list.
std::vector<std::string> last_lines(const std::vector<std::string>& lines, std::size_t count) {
  if (lines.size() < count) return lines;
  return {lines.end() - static_cast<std::ptrdiff_t>(count), lines.end()};
}

}  // namespace

void expect_run(const RunCase& run_case) {
  SCOPED_TRACE(run_case.name);
  FixtureProject project;
  write_valid_project(project);
  // The setup runs after the baseline is written, so it breaks the project by overwriting or
  // removing the baseline's files.
  run_case.setup(project);
  const ProgramResult result = run_program(project.path());

  // A sanitizer report also ends the program with status 1: it must not be taken for a stop.
  EXPECT_EQ(result.console.find("Sanitizer"), std::string::npos) << result.console;
  EXPECT_EQ(result.console.find("runtime error"), std::string::npos) << result.console;
  EXPECT_EQ(result.exit_status, run_case.exit_status);
  const std::vector<std::string> console = split_lines(result.console);
  // Only as many lines as the expected tail holds are compared, so earlier console output may vary
  // freely.
  EXPECT_EQ(last_lines(console, run_case.console_tail.size()), run_case.console_tail);
  if (run_case.check_files) run_case.check_files(project);

  // With nullopt the debug log is not read at all.
  if (!run_case.debug_tail) return;
  const std::string log = read_file(project.path() / "debug/vrenk_debug.txt");
  const std::vector<std::string>& tail = *run_case.debug_tail;
  if (tail.empty()) {
    EXPECT_EQ(log, "");
    return;
  }
  // Flushed whole on a stop: the last line is complete.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), '\n');
  EXPECT_EQ(last_lines(split_lines(log), tail.size()), tail);
}

// Text that is already as wide or wider is returned unchanged, not cut; padded("#", 30) is "#"
// followed by 29 blanks.
std::string padded(const std::string& text, std::size_t width) {
  std::string out = text;
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::vector<std::string> settings_echo_end() {
  return {":hoursFlowData                 0", ":deltat_report                 1", padded("#", 30)};
}

std::vector<std::string> pdl_read_end() {
  return {"finished reading the pdl file header", "closed unit 33, file name:   basin/grid.pdl", "",
          std::string(47, '-'), ""};
}

std::vector<std::string> first_hour_lines() {
  return {std::string(46, '~'), "       Now    2018       1       1       1"};
}

std::string last_hour_line() { return "       Now    2019       1       1      24"; }

std::vector<std::string> unrecognized_keyword(const std::string& keyword) {
  return {"",
          keyword,
          "This key word is not recognized",
          "Please update this program",
          "to the latest version",
          "",
          "If this exec is an older version & you would",
          "like to use it on a newer event file that has",
          "keywords that have been added since this exec",
          "was built, please edit the event files to",
          "delete these unrecognized lines",
          "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!",
          "",
          "Program aborted in EF_module @ 2763"};
}

}  // namespace vrenk::test
