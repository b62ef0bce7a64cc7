// Reading event files: resets, layout, the list of chained events, file names, and the
// stops on files that cannot be read.
#include "event/event_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "event/event_test_support.hpp"

namespace vrenk {
namespace {

using test::EventProject;

// Builds the console lines expected when the chained-event list runs out before `n` names are
// read. The caller passes `noeventstofollow` as it stands after the stop, so the huge count of the
// second case shows up in the message unchanged.
std::vector<std::string> list_message(int n) {
  return {"Error reading file no  " + std::to_string(n) + "  in rdevt",
          "possible cause: number of files listed ",
          "in the event file is shorter",
          "than the specified  " + std::to_string(n),
          "",
          "Program abortedin rdevt @ 460"};
}

// A comment line, blank and whitespace-only lines, and `year 2004` (which lacks the leading colon,
// so it is not a keyword) set nothing. The event therefore keeps the values the reader resets at
// the start of a read.
TEST(read_evt, a_file_of_comments_gives_the_reset_values) {
  EventProject project;
  project.read_first("# an event without keywords\n\n   \t\nyear 2004\n");
  const event_settings& event = project.state.event;
  EXPECT_EQ(event.year, 0);
  EXPECT_EQ(event.month, 0);
  EXPECT_EQ(event.day, 0);
  EXPECT_EQ(event.hour, 0);
  EXPECT_EQ(event.deltat_report, 1);
  // After a reset, names 1 to 60 hold "dummy" and 61 to 70 are empty. Only numbers 1 to 60, 62 to
  // 65 and 68 are compared in the run's `fln` table; the others are checked in the settings only.
  for (int n = 1; n <= 70; ++n) {
    SCOPED_TRACE(n);
    const std::string expected = n <= 60 ? "dummy" : "";
    EXPECT_EQ(event.file_names[static_cast<std::size_t>(n)], expected);
    const bool in_table = n <= 60 || (n >= 62 && n <= 65) || n == 68;
    if (in_table) {
      EXPECT_EQ(project.run().fln[n], expected);
    }
  }
  // The date echo prints year, month and day in fields 4, 2 and 2 wide, so an unset date reads "
  // 0/ 0/ 0".
  EXPECT_EQ(project.console_lines(), std::vector<std::string>{"   0/ 0/ 0"});
  // With no `:noeventstofollow` line the run counts just this event and `event_fln` stays empty.
  EXPECT_EQ(project.run().event_count, 1);
  EXPECT_TRUE(project.run().event_fln.empty());
}

// Each case is read as a first event in a fresh project. The case shows the year, month and day
// reached and the single date line echoed to the console.
TEST(read_evt, layout_of_keyword_lines) {
  struct Case {
    std::string name;
    std::string content;
    std::int32_t year, month, day;
    std::string date_line;
  };
  const Case cases[] = {
      {"tab_upper_case_and_extra_words", "\t:YEAR  2004 2010\n:Month 7\n :day\t1\n", 2004, 7, 1, "2004/ 7/ 1"},
      {"crlf_and_no_final_newline", ":year 2018\r\n:month 12\r\n:day 31", 2018, 12, 31, "2018/12/31"},
      {"later_line_wins", ":year 2001\n:year 2002\n", 2002, 0, 0, "2002/ 0/ 0"},
      {"keyword_without_value_is_ignored", ":year\n:month 3\n", 0, 3, 0, "   0/ 3/ 0"},
      {"file_type_lines_are_skipped", ":filetype\n:FileVersionNo 9.9 x\n:day 5\n", 0, 0, 5, "   0/ 0/ 5"},
      {"too_wide_for_the_date_line", ":year 12345\n:month 123\n:day -1\n", 12345, 123, -1, "****/**/-1"},
      {"long_line_cut_after_4096_characters", ":year 1999 " + std::string(5000, 'x') + "\n", 1999, 0, 0, "1999/ 0/ 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventProject project;
    project.read_first(c.content);
    // The `tab_upper_case_and_extra_words` case shows that keywords match in any letter case,
    // leading tabs and blanks are skipped, and words after the value (the 2010) are ignored. The
    // `too_wide` case shows values too wide for their field printing as stars: 12345 in 4 places
    // gives "****", 123 in 2 gives "**", while -1 fits.
    EXPECT_EQ(project.run().event_year, c.year);
    EXPECT_EQ(project.run().event_month, c.month);
    EXPECT_EQ(project.run().event_day, c.day);
    EXPECT_EQ(project.console_lines(), std::vector<std::string>{c.date_line});
  }
}

// The line is 4070 blanks plus the 17 characters of ":griddedrainfile " (4087 in all). That leaves
// 4096 - 4087 = 9 characters of the name, "out_file_", which is stored as read.
TEST(read_evt, a_value_cut_off_by_the_4096_character_line_is_read_as_cut) {
  EventProject project;
  // The name's last characters lie beyond the 4096 characters of a line.
  project.read_first(std::string(4070, ' ') + ":griddedrainfile out_file_name.r2c\n");
  EXPECT_EQ(project.run().fln[10], "out_file_");
}

// Each of these keywords, followed only by blanks and tabs, stops the read. The date line is not
// echoed first, so the console holds just the three error lines.
TEST(read_evt, strict_keywords_without_value_stop_the_run) {
  for (const char* keyword : {":intsoilmoisture", ":eventsnowscalefactor", ":kenueflg", ":observedswe",
                              ":climatenormalsdiff", ":griddeddailydifference", ":pointhourlyprecip",
                              ":pointdailyprecip", ":griddedhourlyprecip", ":griddeddailyprecip"}) {
    SCOPED_TRACE(keyword);
    EventProject project;
    EXPECT_THROW(project.read_first(":year 2004\n \t" + std::string(keyword) + "  \t\n"), fatal_stop);
    // The echoed line is the keyword trimmed of the blanks and tabs around it.
    const std::vector<std::string> expected = {"ERROR parsing event/event.evt", "   in line: " + std::string(keyword),
                                               " Stopped in read_evt @ 577"};
    EXPECT_EQ(project.console_lines(), expected);
  }
}

// For these keywords an empty value keeps what the previous event set, and `:griddedwind` without
// a value and `:pointwind 3` do not stop the read.
TEST(read_evt, lenient_keywords_without_value_keep_the_previous_value) {
  EventProject project;
  project.write("first.evt", ":griddedrainfile out1.r2c\n:rainconvfactor 2.5\n:snwflg y\n");
  project.write("second.evt", ":griddedrainfile\n:rainconvfactor\n:snwflg\n:griddedwind\n:pointwind 3\n");
  project.read(1, "first.evt");
  project.read(2, "second.evt");
  EXPECT_EQ(project.run().fln[10], "dummy");  // numbers 1 to 60 fall back to dummy each read
  EXPECT_EQ(project.state.event.rainconvfactor, 2.5f);
  // `rain_conversion` is the out-parameter of `read_evt` and follows the kept `rainconvfactor` of
  // 2.5.
  EXPECT_EQ(project.rain_conversion, 2.5f);
  EXPECT_EQ(project.state.event.snwflg, 'y');
}

// Maps keywords to slots: basin 1, point locations 3, gridded rain 10, point hourly 63, gridded
// hourly 65, gridded daily 68. Other tests look at the names in these slots after the read.
TEST(read_evt, file_names_reach_the_file_name_table) {
  EventProject project;
  const std::string long_name = "radcl/" + std::string(120, 'h') + "_met_1-00.r2c";
  project.read_first(
      ":basinfilename basin/bsnm_shd.r2c\n"
      ":pointdatalocations radcl/precip.pdl\n"
      ":griddedrainfile  \"radcl\\out file.r2c\"\n"
      ":griddedhourlyprecip " +
      long_name +
      "\n"
      ":griddeddailyprecip radcl\\daily.r2c,\n"
      ":pointhourlyprecip p1.tb0\n");
  vrenk::Run& run = project.run();
  // The basin name is stored without its "basin/" part, while the point-locations name keeps its
  // directory.
  EXPECT_EQ(run.fln[1], "bsnm_shd.r2c");
  EXPECT_EQ(run.fln[3], "radcl/precip.pdl");
  // The leading quote is dropped and the value ends at the first blank, so the rest of the quoted
  // name is lost.
  EXPECT_EQ(run.fln[10], "radcl\\out");
  // All 139 characters of the long name (6 + 120 + 13) are kept.
  EXPECT_EQ(run.fln[65], long_name);
  // The trailing comma is not part of the stored name.
  EXPECT_EQ(run.fln[68], "radcl\\daily.r2c");
  EXPECT_EQ(run.fln[63], "p1.tb0");
  EXPECT_EQ(run.fln[61], "");  // belongs to no keyword; not copied
}

// Slots 62 to 68 survive into a chained event unless that event names them again, whereas slot 10
// falls back to "dummy".
TEST(read_evt, chained_events_keep_names_62_to_68_and_reset_the_rest) {
  EventProject project;
  project.write("event/event.evt",
                ":griddedrainfile out1.r2c\n:griddedhourlyprecip h1.r2c\n:griddeddailyprecip d1.r2c\n:year 2004\n");
  project.write("event/e2.evt", ":griddeddailyprecip d2.r2c\n:year 2005\n");
  project.read(1, "event/event.evt");
  project.read(2, "event/e2.evt");
  vrenk::Run& run = project.run();
  EXPECT_EQ(run.fln[10], "dummy");
  // e2.evt names no hourly file, so slot 65 still holds the first event's h1.r2c.
  EXPECT_EQ(run.fln[65], "h1.r2c");
  EXPECT_EQ(run.fln[68], "d2.r2c");
  EXPECT_EQ(run.event_year, 2005);
}

// Three reads show which settings are reset at the start of every read, which on the first read
// only, and which are carried over.
TEST(read_evt, resets_at_the_start_of_each_read) {
  EventProject project;
  project.write("e1.evt", ":iceflg y\n:lakeflg y\n:fliflg y\n:vapflg y\n:deltat_report 6\n:spinupevents 2\n:hour 5\n");
  project.write("e2.evt", ":tb0flg y\n");
  const event_settings& event = project.state.event;
  project.read(1, "e1.evt");
  EXPECT_EQ(event.iceflg, 'y');
  EXPECT_EQ(event.xmlflg, 'n');
  EXPECT_EQ(event.lakeflg, 'y');
  EXPECT_EQ(event.deltat_report, 6);
  project.read(2, "e2.evt");
  // e2.evt does not mention `iceflg`, so the 'y' from e1.evt is still in place after the second
  // and third reads.
  EXPECT_EQ(event.iceflg, 'y');  // set to n on the first read only
  EXPECT_EQ(event.tb0flg, 'y');
  // `lakeflg` and `fliflg` fall back to 'n' and the numeric settings to their reset values, even
  // though e2.evt touches none of them.
  EXPECT_EQ(event.lakeflg, 'n');
  EXPECT_EQ(event.fliflg, 'n');
  EXPECT_EQ(event.vapflg, 'y');  // kept from the previous event
  EXPECT_EQ(event.deltat_report, 1);
  EXPECT_EQ(event.spinupevents, 0);
  EXPECT_EQ(event.hour, 0);
  project.read(3, "e2.evt");
  EXPECT_EQ(event.iceflg, 'y');
}

// After `:noeventstofollow 2` the next line is skipped as a heading whatever it holds (here a
// `:year` line that would otherwise win). The next two lines are then taken as names.
TEST(read_evt, the_first_event_reads_the_list_of_chained_events) {
  EventProject project;
  const std::string long_name = "event/" + std::string(100, 'e') + ".evt";
  project.read_first(
      ":year 2004\n"
      ":noeventstofollow 2\n"
      ":year 1999 the heading line is skipped whatever it holds\n"
      "  event\\second.evt  \r\n" +
      long_name + "\n:month 7\n");
  vrenk::Run& run = project.run();
  // The count is the listed names plus the first event. `event_fln` is indexed by event id, so it
  // holds count + 1 slots with the names in 2 and 3.
  EXPECT_EQ(run.event_count, 3);
  ASSERT_EQ(run.event_fln.size(), 4u);
  // Leading blanks of a listed name are kept, while trailing blanks and the CR are dropped.
  EXPECT_EQ(run.event_fln[2], "  event\\second.evt");
  EXPECT_EQ(run.event_fln[3], long_name);
  EXPECT_EQ(project.state.event.noeventstofollow, 2);
  EXPECT_EQ(project.state.event.year, 2004);
  // Keyword reading resumes after the last listed name, so `:month 7` is still applied.
  EXPECT_EQ(project.state.event.month, 7);
  const std::vector<std::string> log = project.debug_lines();
  // The debug log starts with each listed name written twice.
  const std::vector<std::string> expected = {"  event\\second.evt", "  event\\second.evt", long_name, long_name};
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 4), expected);
}

// Counts of zero, below zero or missing read no names and leave the run with a single event. A
// second list replaces the first, giving 3 + 1 = 4.
TEST(read_evt, event_list_counts_that_read_no_names) {
  struct Case {
    std::string content;
    std::int32_t event_count;
  };
  const Case cases[] = {
      {":noeventstofollow 0\n# heading\n", 1},
      {":noeventstofollow -3\n# heading\n", 1},
      {":noeventstofollow\n# heading\n", 1},
      {":noeventstofollow 1\n# heading\nnext.evt\n:noeventstofollow 3\n# heading\na.evt\nb.evt\nc.evt\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    EventProject project;
    project.read_first(c.content);
    EXPECT_EQ(project.run().event_count, c.event_count);
    if (c.event_count > 1) {
      // Names sit at index 2 onward, so the list needs room for count + 1 entries.
      EXPECT_GE(project.run().event_fln.size(), static_cast<std::size_t>(c.event_count) + 1);
    }
  }
}

// The later list of one name overwrites slot 2 and sets the count to 2, discarding a.evt and
// b.evt.
TEST(read_evt, a_second_list_in_the_first_file_overwrites_the_first) {
  EventProject project;
  project.read_first(":noeventstofollow 2\n#\na.evt\nb.evt\n:noeventstofollow 1\n#\nc.evt\n");
  EXPECT_EQ(project.run().event_count, 2);
  EXPECT_EQ(project.run().event_fln[2], "c.evt");
}

// The loop mimics the run driver: event 1 is read, then each id from 2 to `event_count` reads
// `event_fln[id]`.
TEST(read_evt, a_chain_of_three_events_read_as_the_run_driver_does) {
  EventProject project;
  project.write("event/event.evt",
                ":year 2004\n:ensimflg a\n:deltat_report 2\n:resumflg n\n:rainconvfactor 1.5\n"
                ":griddedrainfile out1.r2c\n:griddedhourlyprecip h1.r2c\n:griddeddailyprecip d1.r2c\n"
                ":noeventstofollow 2\n# chained events\nevent\\e2.evt\nevent\\e3.evt\n");
  project.write("event/e2.evt",
                ":year 2005\n:ensimflg n\n:deltat_report 9\n:resumflg n\n:griddedrainfile out2.r2c\n"
                ":griddedhourlyprecip h2.r2c\n");
  project.write("event/e3.evt", ":year 2006\n:resumflg n\n:rainconvfactor 0\n:griddeddailyprecip d3.r2c\n");
  vrenk::Run& run = project.run();
  project.read(1, "event/event.evt");
  ASSERT_EQ(run.event_count, 3);
  struct Expected {
    std::int32_t year;
    std::string out, hourly, daily;
    float rain_conversion;
  };
  const Expected expected[] = {
      {2004, "out1.r2c", "h1.r2c", "d1.r2c", 1.5f},
      {2005, "out2.r2c", "h2.r2c", "d1.r2c", 1.5f},
      {2006, "dummy", "h2.r2c", "d3.r2c", 0.0f},
  };
  for (int id = 1; id <= run.event_count; ++id) {
    SCOPED_TRACE(id);
    // Event 3's `:rainconvfactor 0` is taken as a value, unlike an empty one, so the conversion
    // drops to 0.
    if (id > 1) project.read(id, run.event_fln[static_cast<std::size_t>(id)]);
    const Expected& e = expected[id - 1];
    EXPECT_EQ(run.event_year, e.year);
    EXPECT_EQ(run.fln[10], e.out);
    EXPECT_EQ(run.fln[65], e.hourly);
    EXPECT_EQ(run.fln[68], e.daily);
    EXPECT_EQ(project.rain_conversion, e.rain_conversion);
    // `ensimflg a` in the first event gives 'y' for the whole run, and the first event's
    // `deltat_report` of 2 holds despite e2.evt asking for 9.
    EXPECT_EQ(project.state.model_settings.ensimflg, 'y');
    EXPECT_EQ(project.state.model_settings.deltat_report, 2);
  }
  EXPECT_EQ(run.event_count, 3);
  EXPECT_EQ(project.console_lines(), (std::vector<std::string>{"2004/ 0/ 0", "2005/ 0/ 0", "2006/ 0/ 0"}));
}

// A chained event stores its `noeventstofollow` but does not read a list. Its `event_count` and
// `event_fln` stay as the first event set them.
TEST(read_evt, a_chained_event_skips_its_list) {
  EventProject project;
  project.write("event/event.evt", ":noeventstofollow 1\n#\nevent/e2.evt\n");
  project.write("event/e2.evt", ":noeventstofollow 5\n:year 2010\nname1.evt\nname2.evt\n:month 2\n");
  project.read(1, "event/event.evt");
  project.read(2, "event/e2.evt");
  vrenk::Run& run = project.run();
  EXPECT_EQ(run.event_count, 2);
  EXPECT_EQ(run.event_fln[2], "event/e2.evt");
  EXPECT_EQ(project.state.event.noeventstofollow, 5);
  // The line after the keyword is skipped as a heading, and name1.evt and name2.evt are not
  // keywords, so they change nothing.
  EXPECT_EQ(project.state.event.year, 0);  // the line after the keyword is skipped
  EXPECT_EQ(project.state.event.month, 2);
}

// Both lists end after one name; the second also lacks a final newline and asks for 2147483646
// names.
TEST(read_evt, a_short_event_list_stops_the_run) {
  const std::string contents[] = {
      ":noeventstofollow 2\n# heading\nonly_one.evt\n",
      ":noeventstofollow 2147483646\n# heading\nonly_one.evt",
  };
  for (const std::string& content : contents) {
    SCOPED_TRACE(content);
    EventProject project;
    EXPECT_THROW(project.read_first(content), fatal_stop);
    EXPECT_EQ(project.console_lines(), list_message(project.state.event.noeventstofollow));
  }
}

// A stop comes after the echo of what was read before it: the list's names, and for a
// check of the settings the date, the as-read echo and the file names.
TEST(read_evt, what_was_read_before_a_stop_is_echoed) {
  // Each case stops the read. The checks confirm that what came before the stop reached the debug
  // log and the console.
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> debug_head;  // the first lines of the debug log
    std::string debug_last;               // and its last line
    std::string console_first;
  };
  const Case cases[] = {
      {"short list", ":noeventstofollow 3\n#\na.evt\nb.evt\n", {"a.evt", "a.evt", "b.evt", "b.evt"}, "b.evt",
       "Error reading file no  3  in rdevt"},
      {"bad value after the list", ":noeventstofollow 1\n#\na.evt\n:year x\n", {"a.evt", "a.evt"}, "a.evt",
       "ERROR: 'x' is not an integer"},
      {"check between flags", ":modelflg r\n:initflg y\n", {std::string(44, '~')}, " Input files from event.evt",
       "   0/ 0/ 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventProject project;
    EXPECT_THROW(project.read_first(c.content), fatal_stop);
    const std::vector<std::string> debug = project.debug_lines();
    ASSERT_GE(debug.size(), c.debug_head.size());
    EXPECT_EQ(std::vector<std::string>(debug.begin(), debug.begin() + static_cast<std::ptrdiff_t>(c.debug_head.size())),
              c.debug_head);
    EXPECT_EQ(debug.back(), c.debug_last);
    ASSERT_FALSE(project.console_lines().empty());
    EXPECT_EQ(project.console_lines().front(), c.console_first);
  }
}

// The largest int32 count stops before any name is read. The console holds just the allocation
// warning, unlike the 2147483646 case above, which reaches the short-list stop.
TEST(read_evt, an_event_list_that_cannot_be_held_stops_the_run) {
  EventProject project;
  EXPECT_THROW(project.read_first(":noeventstofollow 2147483647\n#\na.evt\n"), fatal_stop);
  EXPECT_EQ(project.console_lines(),
            std::vector<std::string>{"Warning: error with allocation of event_fln in read_evt"});
}

TEST(read_evt, an_event_list_name_longer_than_a_slot_stops_the_run) {
  EventProject project;
  // 257 characters is one more than a list slot holds.
  const std::string name = std::string(257, 'e');
  EXPECT_THROW(project.read_first(":noeventstofollow 1\n#\n" + name + "\n"), fatal_stop);
  const std::vector<std::string> expected = {
      "ERROR: '" + name + "' is not an event file name of at most 256 characters", "   in line: " + name,
      "FILE=event/event.evt", "Program aborted: bad value in input file"};
  EXPECT_EQ(project.console_lines(), expected);
}

TEST(read_evt, a_file_ending_right_after_its_list_keyword_stops_the_run) {
  // The same stop and message come whether the file is read as the first event or as a chained
  // one.
  for (const int id : {1, 2}) {
    SCOPED_TRACE(id);
    EventProject project;
    project.write("event/e.evt", ":year 2004\n:noeventstofollow 1\n");
    EXPECT_THROW(project.read(id, "event/e.evt"), fatal_stop);
    const std::vector<std::string> expected = {
        "ERROR: the event file event/e.evt ends right after its :noeventstofollow line",
        "Program aborted in read_evt: event list missing"};
    EXPECT_EQ(project.console_lines(), expected);
  }
}

TEST(read_evt, a_value_that_cannot_be_read_names_the_file_and_line) {
  EventProject project;
  // The letter O in the year makes the value unreadable. The echoed line drops the leading tab,
  // and the message names the file from slot 99.
  EXPECT_THROW(project.read_first("# date\n\t:year 20O4\n"), fatal_stop);
  const std::vector<std::string> expected = {"ERROR: '20O4' is not an integer", "   in line: :year 20O4",
                                             "FILE=event/event.evt", "Program aborted: bad value in input file"};
  EXPECT_EQ(project.console_lines(), expected);
}

TEST(read_evt, a_missing_event_file_stops_the_run) {
  // The name is 6 + 40 + 4 = 50 characters long. The first message line shows only its first 40,
  // "event\" plus 34 m's.
  EventProject project;
  const std::string name = "event\\" + std::string(40, 'm') + ".evt";
  project.run().fln.set(99, name);
  EXPECT_THROW(read_evt(project.run(), project.state, project.rain_conversion), fatal_stop);
  const std::vector<std::string> expected = {"Attempting to open the file  event\\" + std::string(34, 'm'),
                                             "but it is not found (in this location)",
                                             "in read_evt @ 188  unit= 99",
                                             "Possibel cause: Not in proper working directory",
                                             "",
                                             "Program aborted in read_evt @ 159"};
  EXPECT_EQ(project.console_lines(), expected);
}

TEST(read_evt, an_event_file_that_cannot_be_opened_stops_the_run) {
  EventProject project;
  // Writing a file inside it creates `event/ddd…` as a directory, which the reader is then pointed
  // at.
  project.write("event/" + std::string(30, 'd') + "/keep", "");
  project.run().fln.set(99, "event\\" + std::string(30, 'd'));
  EXPECT_THROW(read_evt(project.run(), project.state, project.rain_conversion), fatal_stop);
  // The name in the open error is cut to 30 characters; the same first line also goes to the debug
  // log.
  const std::string first = " error opening unit 99, file name= event\\" + std::string(24, 'd');
  const std::vector<std::string> expected = {first, "iostat=  21", "", " program terminated in rdevt"};
  EXPECT_EQ(project.console_lines(), expected);
  EXPECT_EQ(project.debug_lines(), std::vector<std::string>{first});
}

TEST(read_evt, a_name_with_backslashes_and_blanks_opens_the_file) {
  EventProject project;
  project.write("event/chained.evt", ":year 2011\n");
  // Blanks around the name are dropped and the backslash serves as a path separator, so the file
  // is found in the project.
  project.read(2, "  event\\chained.evt  ");
  EXPECT_EQ(project.run().event_year, 2011);
}

}  // namespace
}  // namespace vrenk
