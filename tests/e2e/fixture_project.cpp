/*
 * Builds fixture input files for the end-to-end runs and compares produced files with golden
 * files. A FixtureProject owns a TempDir. Each of write_event, write_pdl and write_r2c assembles a
 * whole file as one string and passes it to dir_.write under a path relative to that directory.
 * write_dry_row and write_dry_chain call these writers to lay out fixed scenarios, using
 * hour_stamp to turn model hours into January 2018 stamps. expect_golden reads a produced file,
 * can drop its clock lines, and then either rewrites the golden file or checks that it matches.
 */
#include "e2e/fixture_project.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace vrenk::test {

// The runs write their logs under debug/, so that directory is made before any test writes a file.
FixtureProject::FixtureProject() { std::filesystem::create_directories(dir_.path() / "debug"); }

void FixtureProject::write_event(int year, int month, int day, const std::string& extra, const std::string& name) {
  std::string text = "#\n:FileType  ev1  ASCII  EnSim 1.0\n#\n";
  text += ":year                  " + std::to_string(year) + "\n";
  text += ":month                 " + std::to_string(month) + "\n";
  text += ":day                   " + std::to_string(day) + "\n";
  text += ":hour                  1\n";
  text += ":snwflg                n\n:modelflg              n\n";
  text += ":rainconvfactor        1.0\n";
  text += ":pointdatalocations    basin/grid.pdl\n";
  text += ":pointprecip           radcl/precip.tb0\n";
  text += ":griddedrainfile       radcl/merged_met.r2c\n";
  text += ":griddedhourlyprecip   radcl/hourly_met.r2c\n";
  text += ":griddeddailyprecip    radcl/daily_met.r2c\n";
  // `extra` goes after every fixed keyword line, so a keyword it repeats, as write_dry_chain does
  // with :griddedrainfile, appears a second time further down.
  text += extra;
  dir_.write(name, text);
}

void FixtureProject::write_pdl(int cols, int rows) {
  std::string text = "########################################\n";
  text += ":FileType pdl  ASCII  EnSim 1.0\n";
  text += ":Projection LatLong\n:Ellipsoid WGS84\n:Zone\n#\n";
  // This origin and these deltas match the r2c header below, so a pdl and an r2c written with the
  // same cols and rows describe the same grid.
  text += ":xOrigin -80.500\n:yOrigin 43.250\n#\n";
  text += ":xCount " + std::to_string(cols) + "\n:yCount " + std::to_string(rows) + "\n";
  text += ":xDelta 0.050\n:yDelta 0.050\n:endHeader\n";
  dir_.write("basin/grid.pdl", text);
}

void FixtureProject::write_r2c(const std::string& name, int cols, int rows, const std::vector<FixtureFrame>& frames) {
  std::string text = "########################################\n:FileType r2c  ASCII  EnSim 1.0\n#\n";
  text += ":Projection LatLong\n:Ellipsoid WGS84\n";
  text += ":xOrigin -80.500\n:yOrigin 43.250\n";
  text += ":xCount " + std::to_string(cols) + "\n:yCount " + std::to_string(rows) + "\n";
  text += ":xDelta 0.050\n:yDelta 0.050\n:endHeader\n";
  int number = 0;
  char value[32];
  for (const FixtureFrame& frame : frames) {
    ++number;
    // Frames are numbered 1, 2, 3 in the order given, whatever their stamps, e.g. `:Frame 2 2
    // "2018/01/01 02:00:00.000"`.
    text += ":Frame " + std::to_string(number) + " " + std::to_string(number) + " \"" + frame.stamp + "\"\n";
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        // Values are read row by row at r * cols + c, so each frame needs at least cols * rows
        // values; 1.2 is written as " 1.200".
        std::snprintf(value, sizeof value, " %.3f",
                      static_cast<double>(frame.values[static_cast<std::size_t>(r * cols + c)]));
        text += value;
      }
      text += "\n";
    }
    text += ":EndFrame\n";
  }
  dir_.write(name, text);
}

std::string january_stamp(int day, int hour) {
  char text[40];
  // For example, day 2, hour 5 gives "2018/01/02 05:00:00.000".
  std::snprintf(text, sizeof text, "2018/01/%02d %02d:00:00.000", day, hour);
  return text;
}

// Hour 1 is day 1 at 01:00, hour 24 is day 2 at 00:00, and hour 25 is day 2 at 01:00.
std::string hour_stamp(int n) { return january_stamp(1 + n / 24, n % 24); }

void write_dry_row(FixtureProject& project) {
  project.write_event(2018, 1, 1);
  project.write_pdl(5, 1);
  std::vector<FixtureFrame> hourly = {{hour_stamp(1), {1, 0, 0, 0, 0}},
                                      {hour_stamp(2), {1, 0, 0, 0, 0}},
                                      {hour_stamp(3), {0, 0, 0, 2, 0}},
                                      {hour_stamp(4), {0, 0, 0, 0, 0}}};
  // Hours 25 to 30 are 01:00 to 06:00 on day 2.
  for (int n = 25; n <= 30; ++n) hourly.push_back({hour_stamp(n), {0, 0, 0, 0, 0}});
  project.write_r2c("radcl/hourly_met.r2c", 5, 1, hourly);
  project.write_r2c("radcl/daily_met.r2c", 5, 1,
                    {{hour_stamp(1), {4, 10, -999, 6, 0}}, {hour_stamp(25), {3, 0, 0, 1.2f, 0}}});
}

void write_dry_chain(FixtureProject& project) {
  project.write_event(2018, 1, 1, ":noeventstofollow 1\n# the event that follows\nevent/second.evt\n");
  project.write_event(2018, 1, 1, ":griddedrainfile radcl/merged_2.r2c\n:griddeddailyprecip radcl/daily_2.r2c\n",
                      "event/second.evt");
  project.write_pdl(2, 1);
  project.write_r2c("radcl/hourly_met.r2c", 2, 1, {{hour_stamp(1), {1, 0}}, {hour_stamp(2), {0, 0}}});
  project.write_r2c("radcl/daily_met.r2c", 2, 1, {{hour_stamp(1), {2, 4}}});
  project.write_r2c("radcl/daily_2.r2c", 2, 1, {{hour_stamp(1), {6, 8}}});
}

namespace {

std::string compared(const std::string& text, bool drop_clock_lines) {
  if (!drop_clock_lines) return text;
  std::string out;
  for (const std::string& line : split_lines(text)) {
    // This keeps every line except those starting with "       Now" and lines of exactly 46
    // tildes.
    if (drop_clock_lines && (line.rfind("       Now", 0) == 0 || line == std::string(46, '~'))) continue;
    out += line + "\n";
  }
  return out;
}

}  // namespace

void expect_golden(const std::string& case_name, const std::string& name, const std::filesystem::path& produced,
                   bool drop_clock_lines) {
  const std::filesystem::path golden = std::filesystem::path(VRENK_FIXTURES) / "e2e" / case_name / name;
  const std::string actual = compared(read_file(produced), drop_clock_lines);
  // Only the exact value "1" rewrites the file, and it stores the filtered text, so a golden file
  // never holds the dropped clock lines.
  if (const char* update = std::getenv("VRENK_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(golden.parent_path());
    write_file(golden, actual);
    return;
  }
  // ASSERT_TRUE returns on failure, so a missing golden file is never read.
  ASSERT_TRUE(std::filesystem::exists(golden)) << "missing golden file " << golden;
  EXPECT_EQ(actual, read_file(golden)) << "differs from " << golden;
}

}  // namespace vrenk::test
