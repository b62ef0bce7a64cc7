// The settings in effect: flags and factors carried from the first event, letter case,
// the checks between flags, the differences-file check and the resumflg warning.
#include "event/event_settings.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "event/event_test_support.hpp"

namespace vrenk {
namespace {

using test::EventProject;

// The date echo for an event that sets no year, month or day. It is printed once per read before
// any check message.
const std::string no_date = "   0/ 0/ 0";

// Lines printed when `initflg` is 'y' while `modelflg` is not 'n'.
std::vector<std::string> init_check_message() {
  return {"In the event file: initflg can not be `y`", "if the modelflg = not `n`",
          "i.e. if the modelflg = `i`, `r` or `l`", "", "Program aborted in rdevt @ 257"};
}

// Lines printed by the check between `routeflg` and `modelflg`.
std::vector<std::string> route_check_message() {
  return {"", " You can not have the routeflg = y AND",  " the modelflg = r, i or l ",
          "", " Please pick one or the other as  \"n\"", "   and try again. Sorry.",
          "", " Program aborted in rdevt @ 198"};
}

// Lines printed when earlier events had a differences file but the current one has none that
// exists.
std::vector<std::string> differences_message() {
  return {"", "daily differences found for previous event(s) but", "no this one. Not a good idea so program terminated",
          "Program aborted in read_evt @ L727"};
}

// The warning echoes the flag as it stands after reading, with a blank for a flag never set.
std::vector<std::string> resume_warning(char flag) {
  return {"WARNING:",
          std::string("resumflg = ") + flag,
          "This will reinitialize state variables instead of ",
          "carrying on with the model values",
          "Not a good idea if not intended",
          "",
          "Hit enter to continue & accept consequences"};
}

// Returns a copy of `head` with `tail` appended, so expected console lines can be built as date
// lines plus a message.
std::vector<std::string> joined(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Reads `first` as event 1 and, when given, `chained` as event 2; true when both reads
// went through, false on a stop.
bool read_events(EventProject& project, const std::string& first, const std::string* chained = nullptr) {
  project.write("event/event.evt", first);
  try {
    project.read(1, "event/event.evt");
    if (chained != nullptr) {
      project.write("event/e2.evt", *chained);
      project.read(2, "event/e2.evt");
    }
  } catch (const fatal_stop&) {
    return false;
  }
  return true;
}

// Each case is one first event. It passes (empty message) or stops after its date line with a
// single check message.
TEST(event_settings, checks_between_flags_in_the_first_event) {
  struct Case {
    std::string name;
    std::string content;
    std::vector<std::string> message;  // empty when the event passes
  };
  // Only lowercase 'y' in `initflg` triggers the init check, and an unset `modelflg` counts as not
  // 'n'. When both `initflg y` and `routeflg y` meet `modelflg r`, only the init message appears.
  const Case cases[] = {
      {"model_n_init_y_route_y", ":modelflg n\n:initflg y\n:routeflg y\n", {}},
      {"model_r_init_y", ":modelflg r\n:initflg y\n", init_check_message()},
      {"model_r_init_upper_y", ":modelflg r\n:initflg Y\n", {}},
      {"model_unset_init_y", ":initflg y\n", init_check_message()},
      {"model_upper_n_route_y", ":modelflg N\n:routeflg y\n", route_check_message()},
      {"model_unset_route_y", ":routeflg y\n", route_check_message()},
      {"model_i_route_upper_y", ":modelflg i\n:routeflg Y\n", {}},
      {"model_i_route_upper_y_init_y", ":modelflg i\n:routeflg Y\n:initflg y\n", init_check_message()},
      {"model_r_init_y_route_y", ":modelflg r\n:initflg y\n:routeflg y\n", init_check_message()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventProject project;
    EXPECT_EQ(read_events(project, c.content), c.message.empty());
    EXPECT_EQ(project.console_lines(), joined({no_date}, c.message));
  }
}

TEST(event_settings, checks_between_flags_in_a_chained_event) {
  struct Case {
    std::string name;
    std::string first, chained;
    std::vector<std::string> message;
  };
  const Case cases[] = {
      // modelflg is carried from the first event, so the initflg check uses it.
      {"init_y_after_first_model_r", ":modelflg r\n:resumflg n\n", ":modelflg n\n:initflg y\n", init_check_message()},
      // The route check looks at the first event only.
      {"route_y_model_r_in_chained", ":modelflg n\n:resumflg n\n", ":routeflg y\n:modelflg r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventProject project;
    // Both date lines come before the message, so the chained event's checks run after its date is
    // echoed.
    EXPECT_EQ(read_events(project, c.first, &c.chained), c.message.empty());
    EXPECT_EQ(project.console_lines(), joined({no_date, no_date}, c.message));
  }
}

// `flag` is a pointer to a `char` member of `ModelSettings`, letting one loop check a different
// flag in each case. Each case gives the value after the first event and after a chained one.
TEST(event_settings, flags_in_effect) {
  struct Case {
    std::string name;
    std::string first, chained;
    char ModelSettings::*flag;
    char in_first, in_chained;
  };
  // An 'a' in the first event becomes 'y' and holds for the run, but an 'a' first met in a chained
  // event stays 'a'. `modelflg` is lowercased for R but not for Y or L. A comma reads as 'n', N
  // becomes 'n', and an unknown Q is kept.
  const Case cases[] = {
      {"ensim_a_holds_for_the_run", ":ensimflg a\n", ":ensimflg n\n", &ModelSettings::ensimflg, 'y', 'y'},
      {"kenue_a_sets_ensim", ":kenueflg a\n", ":kenueflg n\n", &ModelSettings::ensimflg, 'y', 'y'},
      {"grd_upper_a_holds_for_the_run", ":grdflg A\n", ":grdflg n\n", &ModelSettings::grdflg, 'y', 'y'},
      {"smr_a_holds_for_the_run", ":smrflg a\n", "", &ModelSettings::smrflg, 'y', 'y'},
      {"ntrl_a_only_in_chained_stays_a", ":ntrlflg n\n", ":ntrlflg a\n", &ModelSettings::ntrlflg, 'n', 'a'},
      {"snw_carried_from_first", ":snwflg y\n", ":snwflg n\n", &ModelSettings::snwflg, 'y', 'y'},
      {"vap_changes_per_event", ":vapflg y\n", ":vapflg n\n", &ModelSettings::vapflg, 'y', 'n'},
      {"model_carried_and_lower_cased", ":modelflg R\n", ":modelflg n\n", &ModelSettings::modelflg, 'r', 'r'},
      {"model_upper_y_stays", ":modelflg Y\n", "", &ModelSettings::modelflg, 'Y', 'Y'},
      {"model_upper_l_stays", ":modelflg L\n", "", &ModelSettings::modelflg, 'L', 'L'},
      {"divert_carried_unchanged", ":divertflg Y\n", ":divertflg n\n", &ModelSettings::divertflg, 'Y', 'Y'},
      {"init_upper_n_unchanged", ":initflg N\n", ":initflg n\n", &ModelSettings::initflg, 'N', 'n'},
      {"blank_becomes_n", ":picflg ,\n", ":picflg Y\n", &ModelSettings::picflg, 'n', 'y'},
      {"upper_n_becomes_n", ":crseflg N\n", ":crseflg Q\n", &ModelSettings::crseflg, 'n', 'Q'},
      {"resume_upper_s", ":resumflg S\n", ":resumflg N\n", &ModelSettings::resumflg, 's', 'n'},
      {"unset_stays_zero", "", "", &ModelSettings::tbcflg, '\0', '\0'},
      {"paf_carried", ":pafflg y\n", ":pafflg n\n", &ModelSettings::pafflg, 'y', 'y'},
      {"resin_carried", ":resinflg n\n", ":resinflg y\n", &ModelSettings::resinflg, 'n', 'n'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventProject project;
    ASSERT_TRUE(read_events(project, c.first));
    EXPECT_EQ(project.state.model_settings.*c.flag, c.in_first);
    // `:resumflg n` is appended so that the chained read does not print the resume warning and
    // wait for a line of input.
    project.write("event/e2.evt", c.chained + ":resumflg n\n");
    project.read(2, "event/e2.evt");
    EXPECT_EQ(project.state.model_settings.*c.flag, c.in_chained);
  }
}

// `factor` points at a `float` member of `ModelSettings`. The cases cover how a base scale factor
// from the first event and a per-event factor combine.
TEST(event_settings, factors_in_effect) {
  struct Case {
    std::string name;
    std::string first, chained;
    float ModelSettings::*factor;
    float in_first, in_chained;
  };
  // A positive precipitation or snow factor in the first event holds for every event. At 0 or
  // below, each event's own event factor is used. A temperature factor within 0.01 of zero either
  // way counts as none, gives 0, and the event temperature factor is then not used either.
  const Case cases[] = {
      {"event_precip_when_precip_is_0", ":precipscalefactor 0\n:eventprecipscalefactor 1.2\n",
       ":eventprecipscalefactor 1.5\n", &ModelSettings::precip_scale, 1.2f, 1.5f},
      {"precip_of_first_event_for_all", ":precipscalefactor 0.8\n:eventprecipscalefactor 1.2\n",
       ":precipscalefactor 0.3\n:eventprecipscalefactor 2.0\n", &ModelSettings::precip_scale, 0.8f, 0.8f},
      {"negative_precip_does_not_count", ":precipscalefactor -1\n:eventprecipscalefactor 1.1\n", "",
       &ModelSettings::precip_scale, 1.1f, 1.1f},
      {"snow_of_first_event_for_all", ":snowscalefactor 0.7\n", ":eventsnowscalefactor 2\n:snowscalefactor 3\n",
       &ModelSettings::snow_scale, 0.7f, 0.7f},
      {"event_snow_when_snow_is_0", ":eventsnowscalefactor 1.3\n", ":eventsnowscalefactor 1.4\n",
       &ModelSettings::snow_scale, 1.3f, 1.4f},
      {"temp_within_a_hundredth_is_none", ":tempscalefactor 0.005\n:eventtempscalefactor 3\n", ":tempscalefactor 4\n",
       &ModelSettings::temp_scale, 0.0f, 0.0f},
      {"temp_of_exactly_a_hundredth_is_none", ":tempscalefactor 0.01\n", "", &ModelSettings::temp_scale, 0.0f, 0.0f},
      {"temp_of_minus_a_hundredth_is_none", ":tempscalefactor -0.01\n", "", &ModelSettings::temp_scale, 0.0f, 0.0f},
      {"temp_of_first_event_for_all", ":tempscalefactor 0.02\n", ":tempscalefactor 5\n", &ModelSettings::temp_scale,
       0.02f, 0.02f},
      {"negative_temp", ":tempscalefactor -2\n", "", &ModelSettings::temp_scale, -2.0f, -2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventProject project;
    ASSERT_TRUE(read_events(project, c.first));
    EXPECT_EQ(project.state.model_settings.*c.factor, c.in_first);
    project.write("event/e2.evt", c.chained + ":resumflg n\n");
    project.read(2, "event/e2.evt");
    EXPECT_EQ(project.state.model_settings.*c.factor, c.in_chained);
  }
}

// `number` points at an `int32` member of `ModelSettings`; the hours are read as real numbers and
// then converted.
TEST(event_settings, whole_numbers_in_effect) {
  constexpr std::int32_t most = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t least = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::string name;
    std::string first, chained;
    std::int32_t ModelSettings::*number;
    std::int32_t in_first, in_chained;
  };
  // Hours are truncated toward zero (23.9 gives 23, -1.5 gives -1), values beyond the int32 range
  // saturate at its limits, and NaN gives 0. 2147483520 is the largest float below 2^31, so it
  // converts exactly.
  const Case cases[] = {
      {"rain_hours_toward_zero", ":hoursraindata 23.9\n", ":hoursraindata -1.5\n", &ModelSettings::rain_hours, 23, -1},
      {"flow_hours_toward_zero", ":hoursflowdata 0.99\n", ":hoursflowdata 48\n", &ModelSettings::flow_hours, 0, 48},
      {"hours_beyond_the_range_saturate", ":hoursraindata 1e20\n", ":hoursraindata -1e20\n", &ModelSettings::rain_hours,
       most, least},
      {"hours_not_a_number_give_0", ":hoursraindata nan\n", ":hoursraindata 2147483520\n", &ModelSettings::rain_hours,
       0, 2147483520},
      {"deltat_report_of_first_event_for_all", ":deltat_report 3\n", ":deltat_report 6\n",
       &ModelSettings::deltat_report, 3, 3},
      {"deltat_report_reset_to_1", "", ":deltat_report 6\n", &ModelSettings::deltat_report, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventProject project;
    ASSERT_TRUE(read_events(project, c.first));
    EXPECT_EQ(project.state.model_settings.*c.number, c.in_first);
    project.write("event/e2.evt", c.chained + ":resumflg n\n");
    project.read(2, "event/e2.evt");
    EXPECT_EQ(project.state.model_settings.*c.number, c.in_chained);
  }
}

// A chained event whose `resumflg` is not 'n' after reading prints the warning and waits for one
// line from the keyboard. The first event and an 'N' stay silent.
TEST(event_settings, a_chained_event_that_reinitialises_warns_and_waits_for_enter) {
  struct Case {
    std::string name;
    std::string first, chained;
    std::string keyboard;
    std::vector<std::string> warning;  // after the two date lines
    std::string input_left;
  };
  const Case cases[] = {
      {"resume_y_in_chained", ":resumflg n\n", ":resumflg y\n", "\nnext answer\n", resume_warning('y'), "next answer"},
      {"resume_upper_s_in_chained", "", ":resumflg S\n", "", resume_warning('s'), ""},
      {"resume_never_set", "", "", "", resume_warning(' '), ""},
      {"resume_y_in_first_is_silent", ":resumflg y\n", ":resumflg n\n", "next answer\n", {}, "next answer"},
      {"resume_upper_n_is_silent", "", ":resumflg N\n", "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The keyboard string is the input the wait reads from. An empty one ends the wait at end of
    // input without stopping the run.
    EventProject project(c.keyboard);
    ASSERT_TRUE(read_events(project, c.first, &c.chained));
    EXPECT_EQ(project.console_lines(), joined({no_date, no_date}, c.warning));
    // The wait takes one line of input, no more.
    std::string left;
    std::getline(project.captured.in, left);
    EXPECT_EQ(left, c.input_left);
  }
}

// Once the first event names a differences file that exists, every chained event must name one
// that exists too, or the run stops.
TEST(event_settings, a_run_with_a_differences_file_needs_one_in_every_event) {
  struct Case {
    std::string name;
    std::vector<std::string> existing;  // files present in the project
    std::string first, chained;
    bool stops;
  };
  const Case cases[] = {
      {"chained_without_the_keyword", {"diff/normals.r2c"}, ":climatenormalsdiff diff/normals.r2c\n", "", true},
      {"chained_naming_a_missing_file",
       {"diff/normals.r2c"},
       ":climatenormalsdiff diff/normals.r2c\n",
       ":climatenormalsdiff diff/other.r2c\n",
       true},
      {"chained_naming_an_existing_file",
       {"diff/normals.r2c"},
       ":climatenormalsdiff diff/normals.r2c\n",
       ":climatenormalsdiff diff\\normals.r2c\n",
       false},
      {"first_names_a_missing_file", {}, ":climatenormalsdiff diff/normals.r2c\n", "", false},
      {"a_file_named_dummy_counts", {"dummy"}, "", "", false},
      {"first_without_differences", {}, "", ":climatenormalsdiff diff/normals.r2c\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EventProject project;
    for (const std::string& name : c.existing) project.write(name, "");
    // Both events get `:resumflg n` so that no resume warning mixes into the console lines.
    const std::string chained = c.chained + ":resumflg n\n";
    EXPECT_EQ(read_events(project, c.first + ":resumflg n\n", &chained), !c.stops);
    EXPECT_EQ(project.console_lines(),
              joined({no_date, no_date}, c.stops ? differences_message() : std::vector<std::string>{}));
  }
}

}  // namespace
}  // namespace vrenk
