// The debug log of one event read, line for line: the as-read echo, the file names and
// the settings in effect.
#include "event/event_echo.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/event_test_support.hpp"

namespace vrenk {
namespace {

// A label, one blank and a flag's character (the zero character while unset).
std::string flag_line(const std::string& label, char flag) { return label + ' ' + flag; }

// Pads the label with blanks to 30 characters, then adds one blank and the values. For example,
// ":snwflg" (7 characters) gets 23 blanks, a blank and "y". Labels must stay within 30 characters,
// since the pad length is 30 minus the label's length.
std::string used_line(const std::string& label, const std::string& values) {
  return label + std::string(30 - label.size(), ' ') + ' ' + values;
}

// Reads one event file that sets a mix of numbers, flags and file names. Then checks the whole
// debug log line by line, the console, and the rain conversion factor kept both on the project and
// on the run.
TEST(event_echo, debug_log_of_a_first_event) {
  test::EventProject project;
  // The comment line and :filetype leave no trace in the log. ":kenueflg a" shows up as
  // event%ensimflg. The basin path is echoed as its bare file name, while the gridded rain file
  // keeps its backslash.
  project.read_first(
      "#  event file of a test\n"
      ":filetype  .evt\n"
      ":year 2004\n:month 7\n:day 1\n:hour 6\n"
      ":rainconvfactor 0.5\n:eventprecipscalefactor 1.25\n:hoursraindata 23.9\n:deltat_report 3\n"
      ":snwflg y\n:modelflg N\n:initflg Y\n:kenueflg a\n:resumflg S\n:vapflg n\n"
      ":basinfilename basin/bsnm_shd.r2c\n"
      ":griddedrainfile radcl\\out.r2c\n"
      ":griddedhourlyprecip radcl/hourly.r2c\n"
      ":griddeddailyprecip radcl/daily.r2c\n");

  // Serves both the as-read flag lines and the as-used block.
  const char z = ' ';  // a flag no event file has set is echoed as a blank
  // The as-read echo gives year, month, day and hour, then the numbers in a fixed order, with
  // unset reals as "0.0". The 23.9 of :hoursraindata is echoed as read here but appears as 23 in
  // the as-used block. The last seven flag lines show 'n' although the file sets none of those
  // flags.
  std::vector<std::string> expected = {
      std::string(44, '~'),
      "data as read from the event file:",
      "2004",
      "7",
      "1",
      "6",
      "0.0",
      "0.5",
      "1.25",
      "0.0",
      "0.0",
      "0.0",
      "0.0",
      "0.0",
      "23.9",
      "0.0",
      "3",
      "0",
      "flags as read from the event file:",
      flag_line("event%snwflg   ", 'y'),
      flag_line("event%sedflg   ", z),
      flag_line("event%vapflg   ", 'n'),
      flag_line("event%smrflg   ", z),
      flag_line("event%resinflg ", z),
      flag_line("event%tbcflg   ", z),
      flag_line("event%resumflg ", 'S'),
      flag_line("event%contflg  ", z),
      flag_line("event%routeflg ", z),
      flag_line("event%crseflg  ", z),
      flag_line("event%ensimflg ", 'a'),
      flag_line("event%picflg   ", z),
      flag_line("event%wetflg   ", z),
      flag_line("event%modelflg ", 'N'),
      flag_line("event%shdflg   ", z),
      flag_line("event%trcflg   ", z),
      flag_line("event%frcflg   ", z),
      flag_line("event%initflg  ", 'Y'),
      flag_line("event%grdflg   ", z),
      flag_line("event%ntrlflg  ", z),
      flag_line("event%nudgeflg ", z),
      flag_line("event%resetflg ", z),
      flag_line("event%hdrflg   ", z),
      flag_line("event%divertflg", z),
      flag_line("event%pafflg   ", z),
      flag_line("event%fliflg   ", 'n'),
      flag_line("event%lakeflg   ", 'n'),
      flag_line("event%iceflg   ", 'n'),
      flag_line("event%icerivflg   ", 'n'),
      flag_line("event%icelakeflg   ", 'n'),
      flag_line("event%tb0flg   ", 'n'),
      flag_line("event%xmlflg   ", 'n'),
  };
  // Seventy numbered file slots: 1 to 60 read "dummy" and 61 to 70 are empty unless the file names
  // them. Slots 65 and 68 are where :griddedhourlyprecip and :griddeddailyprecip store their
  // names.
  for (int n = 1; n <= 70; ++n) {
    std::string name = n <= 60 ? "dummy" : "";
    if (n == 1) name = "bsnm_shd.r2c";
    if (n == 10) name = "radcl\\out.r2c";
    if (n == 65) name = "radcl/hourly.r2c";
    if (n == 68) name = "radcl/daily.r2c";
    expected.push_back(std::to_string(n) + ' ' + name);
  }
  // Thirty characters wide, the same as the label column of used_line.
  const std::string rule = "#" + std::string(29, ' ');
  // The as-used block reports flags as the model takes them, not as read: resumflg 'S' appears as
  // "s", ensimflg 'a' as "y" and modelflg 'N' as "n", while initflg keeps "Y".
  const std::vector<std::string> used = {
      " Input files from event.evt",
      "flags and data as used in the model",
      "Some data and flags from event 1 are used",
      rule,
      used_line(":snwflg", "y"),
      used_line(":sedflg", {z}),
      used_line(":vapflg", "n"),
      used_line(":smrflg", {z}),
      used_line(":esimflg", {z}),
      used_line(":tbcflg", {z}),
      used_line(":esumflg", "s"),
      used_line(":contflg", {z}),
      used_line(":routeflg", {z}),
      used_line(":crseflg", {z}),
      used_line(":ensimflg", "y"),
      used_line(":picflg", {z}),
      used_line(":wetflg", {z}),
      used_line(":modelflg", "n"),
      used_line(":shdflg", {z}),
      used_line(":trcflg", {z}),
      used_line(":frcflg", {z}),
      used_line(":initflg", "Y"),
      used_line(":grdflg", {z}),
      used_line(":ntrlflg", {z}),
      used_line(":nudgeflg", {z}),
      used_line(":divertflg", {z}),
      used_line(":pafflg", {z}),
      rule,
      used_line(":intSoilMoisture", "0.0 0.0 0.0 0.0 0.0"),
      used_line(":rainConvFactor", "0.5"),
      used_line(":eventPrecipScaleFactor", "1.25"),
      used_line(":precipScaleFactor", "0.0"),
      used_line(":eventSnowScaleFactor", "0.0"),
      used_line(":snowScaleFactor", "0.0"),
      used_line(":eventTempScaleFactor", "0.0"),
      used_line(":tempScaleFactor", "0.0"),
      rule,
      used_line(":hoursRainData", "23"),
      used_line(":hoursFlowData", "0"),
      used_line(":deltat_report", "3"),
      rule,
  };
  // The log runs as-read echo, then file table, then the as-used block.
  expected.insert(expected.end(), used.begin(), used.end());
  EXPECT_EQ(project.debug_lines(), expected);
  // The console gets only the event date, with month and day right-aligned in two columns.
  EXPECT_EQ(project.console_lines(), std::vector<std::string>{"2004/ 7/ 1"});
  EXPECT_EQ(project.rain_conversion, 0.5f);
  EXPECT_EQ(project.run().rain_conversion, 0.5f);
}

}  // namespace
}  // namespace vrenk
