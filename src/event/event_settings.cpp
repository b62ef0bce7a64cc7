#include "event/event_settings.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/free_line.hpp"
#include "common/text.hpp"

namespace vrenk {

namespace {

// How the letter case of a flag is made uniform.
enum class CaseRule {
  plain,      // Y -> y; N and blank -> n
  resume,     // as plain, and S -> s
  model,      // R, I, D -> r, i, d; N and blank -> n; an upper-case Y stays
  unchanged,  // initflg and divertflg are taken exactly as given
};

struct EffectiveFlag {
  char event_settings::*record;
  char ModelSettings::*used;
  const char* label;  // label of the as-used echo
  CaseRule rule;
};

// The flags in effect, in the order of the as-used echo.
constexpr EffectiveFlag effective_flags[] = {
    {&event_settings::snwflg, &ModelSettings::snwflg, ":snwflg", CaseRule::plain},
    {&event_settings::sedflg, &ModelSettings::sedflg, ":sedflg", CaseRule::plain},
    {&event_settings::vapflg, &ModelSettings::vapflg, ":vapflg", CaseRule::plain},
    {&event_settings::smrflg, &ModelSettings::smrflg, ":smrflg", CaseRule::plain},
    {&event_settings::resinflg, &ModelSettings::resinflg, ":esimflg", CaseRule::plain},
    {&event_settings::tbcflg, &ModelSettings::tbcflg, ":tbcflg", CaseRule::plain},
    {&event_settings::resumflg, &ModelSettings::resumflg, ":esumflg", CaseRule::resume},
    {&event_settings::contflg, &ModelSettings::contflg, ":contflg", CaseRule::plain},
    {&event_settings::routeflg, &ModelSettings::routeflg, ":routeflg", CaseRule::plain},
    {&event_settings::crseflg, &ModelSettings::crseflg, ":crseflg", CaseRule::plain},
    {&event_settings::ensimflg, &ModelSettings::ensimflg, ":ensimflg", CaseRule::plain},
    {&event_settings::picflg, &ModelSettings::picflg, ":picflg", CaseRule::plain},
    {&event_settings::wetflg, &ModelSettings::wetflg, ":wetflg", CaseRule::plain},
    {&event_settings::modelflg, &ModelSettings::modelflg, ":modelflg", CaseRule::model},
    {&event_settings::shdflg, &ModelSettings::shdflg, ":shdflg", CaseRule::plain},
    {&event_settings::trcflg, &ModelSettings::trcflg, ":trcflg", CaseRule::plain},
    {&event_settings::frcflg, &ModelSettings::frcflg, ":frcflg", CaseRule::plain},
    {&event_settings::initflg, &ModelSettings::initflg, ":initflg", CaseRule::unchanged},
    {&event_settings::grdflg, &ModelSettings::grdflg, ":grdflg", CaseRule::plain},
    {&event_settings::ntrlflg, &ModelSettings::ntrlflg, ":ntrlflg", CaseRule::plain},
    {&event_settings::nudgeflg, &ModelSettings::nudgeflg, ":nudgeflg", CaseRule::plain},
    {&event_settings::divertflg, &ModelSettings::divertflg, ":divertflg", CaseRule::unchanged},
    {&event_settings::pafflg, &ModelSettings::pafflg, ":pafflg", CaseRule::plain},
};

struct CarriedFlag {
  char ModelSettings::*used;
  char FirstEventMemory::*kept;
};

// Flags that the first event fixes for the whole run.
constexpr CarriedFlag carried_flags[] = {
    {&ModelSettings::snwflg, &FirstEventMemory::snwflg},       {&ModelSettings::sedflg, &FirstEventMemory::sedflg},
    {&ModelSettings::resinflg, &FirstEventMemory::resinflg},   {&ModelSettings::wetflg, &FirstEventMemory::wetflg},
    {&ModelSettings::routeflg, &FirstEventMemory::routeflg},   {&ModelSettings::modelflg, &FirstEventMemory::modelflg},
    {&ModelSettings::trcflg, &FirstEventMemory::trcflg},       {&ModelSettings::frcflg, &FirstEventMemory::frcflg},
    {&ModelSettings::divertflg, &FirstEventMemory::divertflg}, {&ModelSettings::pafflg, &FirstEventMemory::pafflg},
};

struct AlwaysYesFlag {
  char ModelSettings::*used;
  bool FirstEventMemory::*mark;
};

// Flags that become "y" for the whole run when the first event gives them as "a".
constexpr AlwaysYesFlag always_yes_flags[] = {
    {&ModelSettings::ensimflg, &FirstEventMemory::ensimflg_all},
    {&ModelSettings::grdflg, &FirstEventMemory::grdflg_all},
    {&ModelSettings::ntrlflg, &FirstEventMemory::ntrlflg_all},
    {&ModelSettings::smrflg, &FirstEventMemory::smrflg_all},
};

char uniform_case(char c, CaseRule rule) {
  switch (rule) {
    case CaseRule::unchanged:
      return c;
    case CaseRule::model:
      if (c == 'R') return 'r';
      if (c == 'I') return 'i';
      if (c == 'D') return 'd';
      break;
    case CaseRule::resume:
      if (c == 'S') return 's';
      [[fallthrough]];
    case CaseRule::plain:
      if (c == 'Y') return 'y';
      break;
  }
  if (c == 'N' || c == ' ') return 'n';
  return c;
}

// Hours are whole numbers toward zero. Values beyond the 32-bit range saturate and NaN
// gives 0, so that a wild value in an event file cannot make the conversion undefined.
std::int32_t whole_hours(float hours) {
  if (std::isnan(hours)) return 0;
  const double whole = std::trunc(static_cast<double>(hours));
  if (whole >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (whole <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(whole);
}

// A factor that is not positive (or NaN) does not count.
float positive_part(float value) { return value > 0.0f ? value : 0.0f; }

// A temperature adjustment within +-0.01 is taken as none.
float temperature_adjustment(float value) { return (value < -0.01f || value > 0.01f) ? value : 0.0f; }

}  // namespace

void derive_event_values(Run& run, EventState& state) {
  const event_settings& event = state.event;
  ModelSettings& used = state.model_settings;
  run.event_year = event.year;
  run.event_month = event.month;
  run.event_day = event.day;
  used.deltat_report = event.deltat_report;
  run.rain_conversion = event.rainconvfactor;
  used.precip_scale = event.eventprecipscalefactor;
  used.snow_scale = event.eventsnowscalefactor;
  used.rain_hours = whole_hours(event.hoursraindata);
  used.flow_hours = whole_hours(event.hoursflowdata);
  for (const EffectiveFlag& flag : effective_flags) used.*flag.used = event.*flag.record;
}

void check_differences_file(Run& run, EventState& state) {
  const bool exists = file_exists(run.fln[60]);
  if (run.id == 1) {
    state.first_event_memory.differences_seen = exists;
    return;
  }
  if (!exists && state.first_event_memory.differences_seen)
    fatal(run.console, {"", "daily differences found for previous event(s) but",
                        "no this one. Not a good idea so program terminated", "Program aborted in read_evt @ L727"});
}

void derive_model_flags(Run& run, EventState& state) {
  const bool first_event = run.id == 1;
  const event_settings& event = state.event;
  ModelSettings& used = state.model_settings;
  FirstEventMemory& memory = state.first_event_memory;

  if (first_event) {
    for (const CarriedFlag& flag : carried_flags) memory.*flag.kept = used.*flag.used;
    memory.deltat_report = used.deltat_report;
    for (const AlwaysYesFlag& flag : always_yes_flags)
      memory.*flag.mark = used.*flag.used == 'a' || used.*flag.used == 'A';
  } else {
    for (const CarriedFlag& flag : carried_flags) used.*flag.used = memory.*flag.kept;
    used.deltat_report = memory.deltat_report;
  }
  for (const AlwaysYesFlag& flag : always_yes_flags)
    if (memory.*flag.mark) used.*flag.used = 'y';
  for (const EffectiveFlag& flag : effective_flags) used.*flag.used = uniform_case(used.*flag.used, flag.rule);

  if (used.modelflg != 'n' && used.initflg == 'y')
    fatal(run.console, {"In the event file: initflg can not be `y`", "if the modelflg = not `n`",
                        "i.e. if the modelflg = `i`, `r` or `l`", "", "Program aborted in rdevt @ 257"});
  // Routing is checked on the letters as written: an upper-case N does not pass.
  if (first_event && event.routeflg == 'y' && event.modelflg != 'n')
    fatal(run.console, {"", " You can not have the routeflg = y AND", " the modelflg = r, i or l ", "",
                        free_line(" Please pick one or the other as ", "\"n\""), "   and try again. Sorry.", "",
                        " Program aborted in rdevt @ 198"});

  if (first_event) {
    memory.precip_scale = positive_part(event.precipscalefactor);
    memory.snow_scale = positive_part(event.snowscalefactor);
    memory.temp_scale = temperature_adjustment(event.tempscalefactor);
  }
  if (memory.precip_scale > 0.0f) used.precip_scale = memory.precip_scale;
  if (memory.snow_scale > 0.0f) used.snow_scale = memory.snow_scale;
  used.temp_scale = memory.temp_scale;

  if (!first_event && used.resumflg != 'n') {
    Console& console = run.console;
    console.line("WARNING:");
    console.line(free_line("resumflg =", shown_flag(used.resumflg)));
    console.line("This will reinitialize state variables instead of ");
    console.line("carrying on with the model values");
    console.line("Not a good idea if not intended");
    console.empty();
    console.line("Hit enter to continue & accept consequences");
    console.wait_for_enter();
  }
}

void write_settings_echo(Run& run, const EventState& state) {
  constexpr std::size_t label_width = 30;
  const event_settings& event = state.event;
  const ModelSettings& used = state.model_settings;
  OutputFile& log = run.debug_log;
  const std::string rule = pad_right("#", label_width);
  auto label = [](const char* text) { return pad_right(text, label_width); };

  log.line("flags and data as used in the model");
  log.line("Some data and flags from event 1 are used");
  log.line(rule);
  for (const EffectiveFlag& flag : effective_flags) log.line(free_line(label(flag.label), shown_flag(used.*flag.used)));
  log.line(rule);
  const float moisture = event.intsoilmoisture;
  log.line(free_line(label(":intSoilMoisture"), moisture, moisture, moisture, moisture, moisture));
  log.line(free_line(label(":rainConvFactor"), run.rain_conversion));
  log.line(free_line(label(":eventPrecipScaleFactor"), used.precip_scale));
  log.line(free_line(label(":precipScaleFactor"), event.precipscalefactor));
  log.line(free_line(label(":eventSnowScaleFactor"), used.snow_scale));
  log.line(free_line(label(":snowScaleFactor"), event.snowscalefactor));
  log.line(free_line(label(":eventTempScaleFactor"), used.temp_scale));
  log.line(free_line(label(":tempScaleFactor"), event.tempscalefactor));
  log.line(rule);
  log.line(free_line(label(":hoursRainData"), used.rain_hours));
  log.line(free_line(label(":hoursFlowData"), used.flow_hours));
  log.line(free_line(label(":deltat_report"), used.deltat_report));
  log.line(rule);
}

}  // namespace vrenk
