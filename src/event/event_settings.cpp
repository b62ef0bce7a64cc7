/*
 * Turns the raw event record into the settings the model uses, across a chain of events.
 * `derive_event_values` copies scalars and flags into `ModelSettings` as written.
 * `check_differences_file` compares this event's differences file with the first event's.
 * `derive_model_flags` then carries run-wide flags from the first event, forces "always" flags to
 * 'y', normalizes letter case, checks flag combinations and applies run-wide scale factors.
 * `FirstEventMemory` is written only when `first_event` is true and is read for each later event,
 * so the first event must pass through these steps before any chained one.
 */
#include "event/event_settings.hpp"

#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "event/event_error.hpp"

namespace vrenk {

namespace {

// The flags in effect, in the order of the as-used echo.
constexpr EffectiveFlag effective_flag_table[] = {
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

// Copied from the used settings into memory on the first event and back from memory on every later
// one. Whatever a chained file says for these flags is replaced.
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

// A first-event "a" sets the mark, and the mark forces 'y' on every event.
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

// Lower-cases only the letters the rule allows. Every rule except `unchanged` also turns 'N' and
// blank into 'n'. For example, under `model`, 'R' becomes 'r' but 'Y' stays 'Y'. Under `resume`,
// both 'S' and 'Y' are lowered.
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
  // NaN fails every comparison below, so without this check it would reach the cast.
  if (std::isnan(hours)) return 0;
  // Rounded in double, because a float can exceed the 32-bit range. For example, 3e9 gives
  // INT32_MAX and -2.7 gives -2.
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

// The model flag is shown in the message text through `shown_flag`.
event_error flag_error(event_error::kind code, const std::string& file, char model_flag) {
  event_error::Fields fields;
  fields.file = file;
  fields.text = std::string(1, shown_flag(model_flag));
  return event_error(code, std::move(fields));
}

}  // namespace

std::span<const EffectiveFlag> effective_flags() { return effective_flag_table; }

// The per-event scale factors set here are defaults that `derive_model_flags` may replace with
// run-wide ones. Flags are copied with their case as written.
EventValues derive_event_values(EventState& state) {
  const event_settings& event = state.event;
  ModelSettings& used = state.model_settings;
  used.deltat_report = event.deltat_report;
  used.precip_scale = event.eventprecipscalefactor;
  used.snow_scale = event.eventsnowscalefactor;
  used.rain_hours = whole_hours(event.hoursraindata);
  used.flow_hours = whole_hours(event.hoursflowdata);
  for (const EffectiveFlag& flag : effective_flag_table) used.*flag.used = event.*flag.record;
  // Handed back for the reader's date and rain conversion.
  return {event.year, event.month, event.day, event.rainconvfactor};
}

// `exists` is determined by the caller. Only the first event records whether a differences file
// was there. A later event without one stops the run when the first had one, and the fault text is
// the slot 60 name.
void check_differences_file(EventState& state, bool first_event, bool exists, const std::string& file) {
  if (first_event) {
    state.first_event_memory.differences_seen = exists;
    return;
  }
  if (!exists && state.first_event_memory.differences_seen) {
    event_error::Fields fields;
    fields.file = file;
    fields.text = state.event.file_names[60];
    throw event_error(event_error::kind::differences_missing, std::move(fields));
  }
}

std::optional<EventWarning> derive_model_flags(EventState& state, bool first_event, const std::string& file) {
  const event_settings& event = state.event;
  ModelSettings& used = state.model_settings;
  FirstEventMemory& memory = state.first_event_memory;

  // The snapshot is taken before case is normalized, so memory keeps the letters as written. Each
  // later event normalizes its copy again.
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
  for (const EffectiveFlag& flag : effective_flag_table) used.*flag.used = uniform_case(used.*flag.used, flag.rule);

  // Checked on the normalized letters. A `modelflg` of 'R' becomes 'r' and fails together with
  // `initflg` 'y'. `initflg` keeps its case, so 'Y' does not trigger this fault.
  if (used.modelflg != 'n' && used.initflg == 'y') throw flag_error(event_error::kind::init_flag, file, used.modelflg);
  // Routing is checked on the letters as written: an upper-case N does not pass.
  if (first_event && event.routeflg == 'y' && event.modelflg != 'n')
    throw flag_error(event_error::kind::route_flag, file, event.modelflg);

  // Run-wide factors are fixed by the first event. A factor at or below zero, or NaN, is stored as
  // 0, meaning none. For example, with `precipscalefactor` 1.2 every event uses 1.2 whatever its
  // own `eventprecipscalefactor` is.
  if (first_event) {
    memory.precip_scale = positive_part(event.precipscalefactor);
    memory.snow_scale = positive_part(event.snowscalefactor);
    memory.temp_scale = temperature_adjustment(event.tempscalefactor);
  }
  if (memory.precip_scale > 0.0f) used.precip_scale = memory.precip_scale;
  if (memory.snow_scale > 0.0f) used.snow_scale = memory.snow_scale;
  // The temperature adjustment always comes from memory, so a chained event cannot set its own.
  used.temp_scale = memory.temp_scale;

  // Only chained events warn, and only when `resumflg` after normalization is not 'n', for example
  // 'y' or 's'. `resumflg` is not carried, so the chained file's own value counts.
  if (!first_event && used.resumflg != 'n') return EventWarning{EventWarning::kind::resume_flag, used.resumflg};
  return std::nullopt;
}

}  // namespace vrenk
