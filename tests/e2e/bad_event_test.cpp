// Broken event files through the whole program: every stop of the event reader, the
// event settings and the model clock, with the console's last lines and the debug log.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "e2e/bad_input.hpp"

namespace vrenk {
namespace {

using test::FixtureProject;
using test::RunCase;

// Adds lines at the end of the valid project's event file.
std::function<void(FixtureProject&)> event_lines(const std::string& extra) {
  // The lambda keeps its own copy of extra, so it can run after the argument is gone. Every case
  // starts the event on 2018-01-01.
  return [extra](FixtureProject& project) { project.write_event(2018, 1, 1, extra); };
}

// 300 characters, over the 256-character limit the messages give for file names and chained event
// names.
const std::string long_name(300, 'p');

TEST(bad_event, every_stop_ends_with_its_message_and_a_complete_debug_log) {
  // Each case gives a name, a change to the valid project, the console lines expected, and the
  // debug-log lines expected. Several cases push values to the int limit, 2147483647. The 64 MB
  // case writes '#' plus 64 << 20 = 67108864 x's, one character over the line limit.
  const std::vector<RunCase> cases = {
      {"event file missing",
       [](FixtureProject& p) { std::filesystem::remove(p.path() / "event/event.evt"); },
       {"Attempting to open the file  event/event.evt", "but it is not found (in this location)",
        "in read_evt @ 188  unit= 99", "Possibel cause: Not in proper working directory", "",
        "Program aborted in read_evt @ 159"},
       std::vector<std::string>{}},
      {"event file is a directory",
       [](FixtureProject& p) {
         // The file is removed first because create_directory would not replace it.
         std::filesystem::remove(p.path() / "event/event.evt");
         // Opening a directory makes the open fail with EISDIR. The expected iostat line is built
         // from that constant, so it matches the platform's errno value.
         std::filesystem::create_directory(p.path() / "event/event.evt");
       },
       {" error opening unit 99, file name= event/event.evt", "iostat=  " + std::to_string(EISDIR), "",
        " program terminated in rdevt"},
       std::vector<std::string>{" error opening unit 99, file name= event/event.evt"}},
      {"unrecognized keyword", event_lines(":Years 2018\n"), test::unrecognized_keyword(":years"),
       std::vector<std::string>{}},
      {"strict keyword without a value",
       event_lines(":griddedDailyPrecip\n"),
       {"ERROR parsing event/event.evt", "   in line: :griddedDailyPrecip", " Stopped in read_evt @ 577"},
       std::vector<std::string>{}},
      {"integer that is not a number",
       event_lines("\t:day 1st\n"),
       {"ERROR: '1st' is not an integer", "   in line: :day 1st", "FILE=event/event.evt",
        "Program aborted: bad value in input file"},
       std::vector<std::string>{}},
      {"real that is not a number",
       event_lines(":rainconvfactor one\n"),
       {"ERROR: 'one' is not a real number", "   in line: :rainconvfactor one", "FILE=event/event.evt",
        "Program aborted: bad value in input file"},
       std::vector<std::string>{}},
      {"file name over 256 characters",
       event_lines(":pointprecip " + long_name + "\n"),
       {"ERROR: '" + long_name + "' is not a file name of at most 256 characters",
        "   in line: :pointprecip " + long_name, "FILE=event/event.evt", "Program aborted: bad value in input file"},
       std::vector<std::string>{}},
      {"event list shorter than announced",
       event_lines(":noeventstofollow 2\n# events\nevent/second.evt\n"),
       {"Error reading file no  2  in rdevt", "possible cause: number of files listed ", "in the event file is shorter",
        "than the specified  2", "", "Program abortedin rdevt @ 460"},
       std::vector<std::string>{"event/second.evt", "event/second.evt"}},
      {"file ends right after :noeventstofollow",
       event_lines(":noeventstofollow 1\n"),
       {"ERROR: the event file event/event.evt ends right after its :noeventstofollow line",
        "Program aborted in read_evt: event list missing"},
       std::vector<std::string>{}},
      {"event count beyond the integer range",
       event_lines(":noeventstofollow 2147483647\n# events\n"),
       {"Warning: error with allocation of event_fln in read_evt"},
       std::vector<std::string>{}},
      {"chained event name over 256 characters",
       event_lines(":noeventstofollow 1\n# events\n" + long_name + "\n"),
       {"ERROR: '" + long_name + "' is not an event file name of at most 256 characters", "   in line: " + long_name,
        "FILE=event/event.evt", "Program aborted: bad value in input file"},
       std::vector<std::string>{}},
      {"initflg y with modelflg i",
       event_lines(":modelflg i\n:initflg y\n"),
       {"In the event file: initflg can not be `y`", "if the modelflg = not `n`",
        "i.e. if the modelflg = `i`, `r` or `l`", "", "Program aborted in rdevt @ 257"},
       std::vector<std::string>{" Input files from event.evt"}},
      {"routeflg y with modelflg r",
       event_lines(":modelflg r\n:routeflg y\n"),
       {"", " You can not have the routeflg = y AND", " the modelflg = r, i or l ", "",
        " Please pick one or the other as  \"n\"", "   and try again. Sorry.", "", " Program aborted in rdevt @ 198"},
       std::vector<std::string>{" Input files from event.evt"}},
      {"chained event without the differences file of the first",
       [](FixtureProject& p) {
         // The first event names a differences file and chains to event/second.evt. That second
         // file, written below, names none, which is the case the check stops on.
         p.write_event(2018, 1, 1,
                       ":climatenormalsdiff radcl/normals.r2c\n:noeventstofollow 1\n# events\n"
                       "event/second.evt\n");
         // The differences file only has to exist, so one comment line is enough.
         p.dir().write("radcl/normals.r2c", "#\n");
         // The same start date with no extra lines, written to the chained file's path.
         p.write_event(2018, 1, 1, "", "event/second.evt");
       },
       {"", "daily differences found for previous event(s) but", "no this one. Not a good idea so program terminated",
        "Program aborted in read_evt @ L727"},
       // Event 2's file-name lines, the last echo before the check.
       std::vector<std::string>{"68 radcl/daily_met.r2c", "69 ", "70 "}},
      {"chained event file missing after a whole event",
       event_lines(":noeventstofollow 1\n# events\nevent/second.evt\n"),
       {"reading event file id = 2", "Attempting to open the file  event/second.evt",
        "but it is not found (in this location)", "in read_evt @ 188  unit= 99",
        "Possibel cause: Not in proper working directory", "", "Program aborted in read_evt @ 159"},
       std::vector<std::string>{test::last_hour_line()}},
      {"start month 13",
       [](FixtureProject& p) { p.write_event(2018, 13, 1); },
       {"event/event.evt 2018 2", "ERROR: the event start month 13 in event/event.evt is not 1 to 12",
        "Program aborted in timer: bad start month"},
       test::pdl_read_end()},
      {"start month missing",
       [](FixtureProject& p) {
         // Written by hand without a :month line, so the timer sees month 0.
         p.dir().write("event/event.evt",
                       ":year 2018\n:day 1\n:pointdatalocations basin/grid.pdl\n"
                       ":griddedrainfile radcl/merged_met.r2c\n:griddedhourlyprecip radcl/hourly_met.r2c\n"
                       ":griddeddailyprecip radcl/daily_met.r2c\n");
       },
       {"ERROR: the event start month 0 in event/event.evt is not 1 to 12",
        "Program aborted in timer: bad start month"},
       test::pdl_read_end()},
      {"start day beyond the integer range",
       [](FixtureProject& p) { p.write_event(2018, 12, 2147483647); },
       {"ERROR: the event start day 2147483647 in event/event.evt is out of range",
        "Program aborted in timer: bad start day"},
       test::pdl_read_end()},
      {"start year with no year after it",
       [](FixtureProject& p) { p.write_event(2147483647, 12, 31); },
       {"ERROR: the model clock cannot count past the year 2147483647 in event/event.evt",
        "Program aborted in timer: year out of range"},
       // Hour 23, the last before the year ends; the year does not fit its 8 columns.
       std::vector<std::string>{"       Now********      12      31      23"}},
      {"line of 64 MB",
       [](FixtureProject& p) { p.write_event(2018, 1, 1, "#" + std::string(std::size_t{64} << 20, 'x') + "\n"); },
       {"ERROR: the file event/event.evt cannot be read or written: a line longer than 67108864 characters",
        "Program aborted: file error"},
       std::vector<std::string>{}},
  };
  // Every case goes through test::expect_run, which sets up the project, runs the program and
  // compares the console and debug-log lines.
  for (const RunCase& run_case : cases) test::expect_run(run_case);
}

}  // namespace
}  // namespace vrenk
