// A project read as vrenk reads it: the events of the chain with the files they name and
// the settings in effect, the grid, the warnings through the callback, and each fault with
// its file and the file's own line.
#include "project/project.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/text.hpp"
#include "event/event_reader.hpp"
#include "support/test_support.hpp"

namespace vrenk::project {
namespace {

namespace fs = std::filesystem;

// Lines joined with `eol`.
std::string lines(const std::vector<std::string>& text, const std::string& eol = "\n") {
  std::string joined;
  // Every line, the last included, gets `eol`, so the text always ends with a line end.
  for (const std::string& line : text) joined += line + eol;
  return joined;
}

const std::vector<std::string> pdl_lines = {
    "#        point data locations", ":FileType pdl", ":Projection LatLong", ":Ellipsoid WGS84", ":Zone", "#",
    ":xOrigin -82.000000", ":yOrigin 42.000000", "#", ":xCount 24", ":yCount 20", ":xDelta 0.100000",
    ":yDelta 0.100000", ":endHeader"};

// The pdl header with line `number` (from 1) replaced.
std::string pdl_with(int number, const std::string& text) {
  std::vector<std::string> edited = pdl_lines;
  // Lines are counted from 1, as in the fault reports, hence the index number - 1.
  edited[static_cast<std::size_t>(number - 1)] = text;
  return lines(edited);
}

// A project of Windows habits: CRLF line ends and backslashes in every name.
struct WindowsProject {
  // The numbers after the lines are the file's own lines, which the ProjectFile expectations below
  // carry (hourly on 10, daily on 11).
  WindowsProject() {
    dir.write("event/event.evt", lines({"#  first event",                                    // 1
                                        ":year 2020", ":month 2", ":day 28",                  // 2-4
                                        ":rainconvfactor 0.5",                                // 5
                                        ":snwflg Y",                                          // 6
                                        ":pointdatalocations basin\\grid.pdl",                // 7
                                        ":pointprecip radcl\\a_name_of_more_than_thirty_characters.tb0",  // 8
                                        ":griddedrainfile radcl\\merged.r2c",                 // 9
                                        ":griddedhourlyprecip radcl\\hourly.r2c",             // 10
                                        ":griddeddailyprecip radcl\\daily.r2c"},              // 11
                                       "\r\n"));
    // The pdl also has CRLF ends, so the grid must read through them too.
    dir.write("basin/grid.pdl", lines(pdl_lines, "\r\n"));
  }
  test::TempDir dir;
};

TEST(project, a_project_from_windows) {
  WindowsProject windows;
  const fs::path& dir = windows.dir.path();
  const Project project = Project::open(dir);
  ASSERT_EQ(project.events().size(), 1u);
  const Event& event = project.events()[0];
  EXPECT_EQ(event.number, 1);
  EXPECT_EQ(event.file, (ProjectFile{"event/event.evt", dir / "event/event.evt", 0}));
  EXPECT_EQ(event.start, (Date{2020, 2, 28}));
  // 8784 = 366*24: the hours follow the length of the start year, 2020 being a leap year, not the
  // days left after 28 February.
  EXPECT_EQ(event.hours, 8784);
  EXPECT_EQ(event.hourly, (ProjectFile{"radcl\\hourly.r2c", dir / "radcl/hourly.r2c", 10}));
  EXPECT_EQ(event.daily, (ProjectFile{"radcl\\daily.r2c", dir / "radcl/daily.r2c", 11}));
  EXPECT_EQ(event.output, (ProjectFile{"radcl\\merged.r2c", dir / "radcl/merged.r2c", 9}));
  EXPECT_EQ(event.pdl, (ProjectFile{"basin\\grid.pdl", dir / "basin/grid.pdl", 7}));
  // The :pointprecip name cut to its first 30 characters.
  EXPECT_EQ(event.source_file, "radcl\\a_name_of_more_than_thir");
  EXPECT_EQ(event.rain_conversion, 0.5f);
  EXPECT_EQ(event.settings.snwflg, 'y');  // letter case made uniform
  EXPECT_EQ(event.record.snwflg, 'Y');    // as written

  const Grid& grid = project.grid();
  EXPECT_EQ(grid.file, event.pdl);
  EXPECT_EQ(grid.layout, PdlHeader::Layout::keyword);
  EXPECT_EQ(grid.definition, (GridDefinition{"LatLong", "WGS84", 0, -82.0f, 42.0f, 24, 20, 0.1f, 0.1f}));
  EXPECT_EQ(grid.columns, 24);
  EXPECT_EQ(grid.rows, 20);
}

// A chain of three events: the first event file fixes their number, a chained event keeps
// the input names it does not give itself (an output name it does not give is "dummy"),
// and the settings carry over as the program carries them.
struct ChainProject {
  ChainProject() {
    // The list after :noeventstofollow skips the comment line and takes one name indented with a
    // backslash and one with a forward slash.
    dir.write("event/event.evt", lines({":year 2019", ":snwflg y", ":precipscalefactor 0.8",
                                        ":pointdatalocations basin\\grid.pdl", ":griddedrainfile out1.r2c",
                                        ":griddedhourlyprecip h1.r2c", ":griddeddailyprecip d1.r2c",
                                        ":noeventstofollow 2", "# the events that follow", "  event\\e2.evt",
                                        "event/e3.evt"}));
    dir.write("event/e2.evt", lines({":year 2020", ":snwflg n", ":vapflg y", ":precipscalefactor 3",
                                     ":griddedrainfile out2.r2c"}));
    dir.write("event/e3.evt", lines({"# third", ":year 2021", ":griddedhourlyprecip h3.r2c", ":resumflg Y"}));
    dir.write("basin/grid.pdl", lines(pdl_lines));
  }
  test::TempDir dir;
};

TEST(project, a_chain_of_events) {
  ChainProject chain;
  const fs::path& dir = chain.dir.path();
  std::vector<project_warning> warnings;
  testing::internal::CaptureStdout();
  // Warnings reach only the callback; the captured console must stay empty.
  const Project project = Project::open(dir, {[&](const project_warning& w) { warnings.push_back(w); }});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no console

  ASSERT_EQ(project.events().size(), 3u);
  const Event& first = project.events()[0];
  const Event& second = project.events()[1];
  const Event& third = project.events()[2];
  EXPECT_EQ(second.number, 2);
  EXPECT_EQ(second.file, (ProjectFile{"  event\\e2.evt", dir / "event/e2.evt", 0}));
  EXPECT_EQ(third.file.name, "event/e3.evt");
  // 2019 and 2021 are common years (8760 = 365*24), 2020 a leap year.
  EXPECT_EQ((std::vector<std::int32_t>{first.hours, second.hours, third.hours}),
            (std::vector<std::int32_t>{8760, 8784, 8760}));

  EXPECT_EQ(second.hourly, (ProjectFile{"h1.r2c", dir / "h1.r2c", 0}));  // kept from the first event
  EXPECT_EQ(second.output, (ProjectFile{"out2.r2c", dir / "out2.r2c", 5}));
  EXPECT_EQ(third.hourly, (ProjectFile{"h3.r2c", dir / "h3.r2c", 3}));
  EXPECT_EQ(third.daily.name, "d1.r2c");
  EXPECT_EQ(third.output.name, "dummy");
  // Only the first event's pdl gives the grid; a later event without one holds "dummy".
  EXPECT_EQ(second.pdl.name, "dummy");
  EXPECT_EQ(project.grid().file.name, "basin\\grid.pdl");  // the first event's
  std::vector<std::string> hourly;  // a project read for one statement hands its events over
  // The events of a temporary Project, walked by the range-for, must be the same chain.
  for (const Event& event : Project::open(dir).events()) hourly.push_back(event.hourly.name);
  EXPECT_EQ(hourly, (std::vector<std::string>{"h1.r2c", "h1.r2c", "h3.r2c"}));

  // e2 gives snwflg 'n' and precipscalefactor 3, yet the first event's values hold; vapflg is e2's
  // own.
  EXPECT_EQ(second.settings.snwflg, 'y');  // fixed by the first event
  EXPECT_EQ(second.settings.vapflg, 'y');  // not carried: the event's own
  EXPECT_EQ(second.settings.precip_scale, 0.8f);

  // A chained event whose resumflg is not "n" warns: also one that no event file sets.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0].file, "  event\\e2.evt");
  EXPECT_EQ(warnings[0].line, 0);
  EXPECT_EQ(warnings[0].text, " ");
  // e3 writes 'Y'; the warning gives it in lower case.
  EXPECT_EQ(warnings[1].code, project_warning::kind::resume_flag);
  EXPECT_EQ(warnings[1].file, "event/e3.evt");
  EXPECT_EQ(warnings[1].line, 4);
  EXPECT_EQ(warnings[1].text, "y");
  EXPECT_EQ(warnings[1].message(),
            "event/e3.evt, line 4: resumflg 'y' in a chained event: the model's state variables are reinitialised "
            "instead of carried on");
}

// The same chain read by the program's own event reading, event by event as its event loop
// does: the names, dates and settings agree.
TEST(project, events_as_the_program_reads_them) {
  ChainProject chain;
  const Project project = Project::open(chain.dir.path());
  test::ScopedCwd cwd(chain.dir.path());
  test::CapturedRun captured("\n\n");
  captured.open_debug_files(chain.dir.path() / "debug");
  vrenk::Run& run = captured.run;
  EventState state;
  float rain_conversion = 0;
  // Slot 99 takes the event file name. Later events take their names from event_fln, indexed by
  // the event's number, and event_count is set by reading the first event.
  run.fln.set(99, "event/event.evt");
  for (run.id = 1; run.id <= run.event_count; ++run.id) {
    SCOPED_TRACE(run.id);
    if (run.id > 1) run.fln.set(99, run.event_fln.at(static_cast<std::size_t>(run.id)));
    read_evt(run, state, rain_conversion);
    ASSERT_LE(static_cast<std::size_t>(run.id), project.events().size());
    const Event& event = project.events()[static_cast<std::size_t>(run.id - 1)];
    EXPECT_EQ(event.file.name, run.fln[99]);
    // Each Event field is matched with the slot the program's reading fills.
    EXPECT_EQ(event.hourly.name, run.fln[65]);
    EXPECT_EQ(event.daily.name, run.fln[68]);
    EXPECT_EQ(event.output.name, run.fln[10]);
    EXPECT_EQ(event.pdl.name, run.fln[3]);
    EXPECT_EQ(event.source_file, first_chars(run.fln[5], 30));
    EXPECT_EQ(event.start, (Date{run.event_year, run.event_month, run.event_day}));
    EXPECT_EQ(event.rain_conversion, rain_conversion);
    EXPECT_EQ(event.settings, state.model_settings);
  }
  EXPECT_EQ(static_cast<std::size_t>(run.event_count), project.events().size());
}

// A chain handed out one event at a time gives the events before a bad event file, then the
// fault, and the fault again when asked once more.
TEST(project, a_chain_gives_the_events_before_a_fault) {
  ChainProject chain;
  chain.dir.write("event/e3.evt", ":year 2021\n:month\n:day x1\n");
  EventChain events = EventChain::open(chain.dir.path());
  // The count and the grid come from the first event file before any event is handed out.
  EXPECT_EQ(events.event_count(), 3);
  EXPECT_EQ(events.grid().columns, 24);
  std::vector<std::int32_t> read;
  const auto read_all = [&] {
    while (std::optional<Event> event = events.next()) read.push_back(event->number);
  };
  // After the fault, next() throws again rather than ending the chain, and events 1 and 2 are not
  // handed out twice.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      read_all();
      ADD_FAILURE() << "no error";
    } catch (const project_error& e) {
      EXPECT_EQ(e.code(), project_error::kind::bad_value);
      EXPECT_EQ(e.file(), "event/e3.evt");
      EXPECT_EQ(e.line(), 3);
      EXPECT_EQ(e.text(), "x1");
    }
  }
  EXPECT_EQ(read, (std::vector<std::int32_t>{1, 2}));
  // Reading the whole chain at once meets the same fault.
  EXPECT_THROW(Project::open(chain.dir.path()), project_error);
}

TEST(project, each_fault_with_its_file_and_line) {
  using kind = project_error::kind;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // written over the chain project's
    std::string directory;  // a file of the chain project made a directory
    kind code;
    std::string file;
    std::int64_t line;
    std::string text;
    std::string what;
  };
  const std::string first_ok = lines({":year 2019", ":pointdatalocations basin\\grid.pdl"});
  const Case cases[] = {
      {"event file a directory", {}, "event/event.evt", kind::cannot_open, "event/event.evt", 0, "", ""},
      {"unknown keyword", {{"event/event.evt", "# c\r\n:year 2019\r\n:years 2019\r\n"}}, "", kind::unknown_keyword,
       "event/event.evt", 3, ":years", "event/event.evt, line 3: ':years' is not a keyword of event files"},
      {"bad value", {{"event/event.evt", "\n\t:YEAR 20O4\n"}}, "", kind::bad_value, "event/event.evt", 2, "20O4",
       "event/event.evt, line 2: ':year' has '20O4', not an integer"},
      {"missing value", {{"event/event.evt", first_ok + ":griddedhourlyprecip\n"}}, "", kind::missing_value,
       "event/event.evt", 3, ":griddedhourlyprecip", "event/event.evt, line 3: ':griddedhourlyprecip' has no value"},
      {"event list missing", {{"event/event.evt", first_ok + ":noeventstofollow 1\n"}}, "", kind::event_list_missing,
       "event/event.evt", 3, "", ""},
      {"event list short", {{"event/event.evt", first_ok + ":noeventstofollow 2\n# next\ne2.evt\n"}}, "",
       kind::event_list_short, "event/event.evt", 5, "",
       "event/event.evt, line 5: the file ends after 1 of the 2 event file names that ':noeventstofollow' "
       "announces"},
      {"event list too long", {{"event/event.evt", first_ok + ":noeventstofollow 2147483647\n#\n"}}, "",
       kind::event_list_too_long, "event/event.evt", 3, "", ""},
      {"flags", {{"event/event.evt", first_ok + ":modelflg r\n:initflg y\n"}}, "", kind::flags_conflict,
       "event/event.evt", 4, "r", "event/event.evt, line 4: initflg 'y' goes only with modelflg 'n', not 'r'"},
      {"flags as written", {{"event/event.evt", first_ok + ":routeflg y\n:modelflg N\n"}}, "", kind::flags_conflict,
       "event/event.evt", 3, "N", "event/event.evt, line 3: routeflg 'y' goes only with modelflg 'n', not 'N'"},
      {"chained event file a directory", {}, "event/e3.evt", kind::cannot_open, "event/e3.evt", 0, "", ""},
      {"no difference file in a chained event",
       {{"event/event.evt", first_ok + ":climatenormalsdiff basin\\grid.pdl\n:noeventstofollow 1\n#\nevent\\e2.evt\n"}}, "",
       kind::differences_file_missing, "event\\e2.evt", 0, "dummy", ""},
      {"pdl file missing", {{"event/event.evt", lines({":year 2019", ":pointdatalocations basin\\none.pdl"})}}, "",
       kind::not_found, "basin\\none.pdl", 0, "", "basin\\none.pdl: not found"},
      {"pdl value", {{"basin/grid.pdl", pdl_with(10, ":xCount abc")}}, "", kind::bad_value, "basin\\grid.pdl", 10, "abc",
       "basin\\grid.pdl, line 10: ':xCount' has 'abc', not a whole number"},
      {"pdl cut short", {{"basin/grid.pdl", lines({pdl_lines.begin(), pdl_lines.begin() + 12})}}, "",
       kind::header_ends_early, "basin\\grid.pdl", 12, "", "basin\\grid.pdl, line 12: the file ends before ':yDelta' and its value"},
      {"pdl empty", {{"basin/grid.pdl", ""}}, "", kind::header_ends_early, "basin\\grid.pdl", 0, "", ""},
      {"old pdl without a grid", {{"basin/grid.pdl", "    0 4000 4500  300  790\n"}}, "", kind::bad_grid,
       "basin\\grid.pdl", 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChainProject chain;
    for (const auto& [name, content] : c.files) chain.dir.write(name, content);
    if (!c.directory.empty()) {
      // The file is swapped for a directory of the same name so that it exists but cannot be
      // opened.
      fs::remove(chain.dir / c.directory);
      fs::create_directory(chain.dir / c.directory);
    }
    try {
      Project::open(chain.dir.path());
      ADD_FAILURE() << "no error";
    } catch (const project_error& e) {
      EXPECT_EQ(e.code(), c.code);
      EXPECT_EQ(e.file(), c.file);
      EXPECT_EQ(e.line(), c.line);
      // An empty text or message means that part goes unchecked.
      if (!c.text.empty()) {
        EXPECT_EQ(e.text(), c.text);
      }
      if (!c.what.empty()) {
        EXPECT_EQ(std::string(e.what()), c.what);
      }
    }
  }
}

TEST(project, a_missing_event_file) {
  test::TempDir empty;
  try {
    Project::open(empty.path());
    ADD_FAILURE() << "no error";
  } catch (const project_error& e) {
    // The first event file is always event/event.evt under the project directory; without it
    // nothing else is read.
    EXPECT_EQ(e.code(), project_error::kind::not_found);
    EXPECT_EQ(std::string(e.what()), "event/event.evt: not found");
  }
}

}  // namespace
}  // namespace vrenk::project
