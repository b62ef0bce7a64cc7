#pragma once
// The event record as read, the settings in effect, and what the first event fixes
// for the events chained after it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vrenk {

/// A flag as echoed: a flag that no event file has set (the zero character) shows as a blank,
/// so the debug log stays a text file.
inline char shown_flag(char flag) { return flag == '\0' ? ' ' : flag; }

/// The event record `event`: what the event files of the run have said so far. It is not
/// cleared between reads; a field whose keyword a chained event file leaves out keeps the
/// previous event's value unless the reader resets it. Flags hold the character given
/// (0 while no event file has set them).
struct event_settings {
  static constexpr int file_name_count = 70;

  float intsoilmoisture = 0;
  float rainconvfactor = 0;
  float eventprecipscalefactor = 0;
  float precipscalefactor = 0;
  float eventsnowscalefactor = 0;
  float eventtempscalefactor = 0;
  float snowscalefactor = 0;
  float hoursraindata = 0;
  float hoursflowdata = 0;
  float tempscalefactor = 0;
  float disaggregate = 0;

  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  std::int32_t hour = 0;
  std::int32_t deltat_report = 0;
  std::int32_t noeventstofollow = 0;
  std::int32_t spinupevents = 0;

  char snwflg = 0, sedflg = 0, vapflg = 0, smrflg = 0, resinflg = 0, tbcflg = 0, resumflg = 0, contflg = 0,
       routeflg = 0, crseflg = 0, ensimflg = 0, kenueflg = 0, picflg = 0, wetflg = 0, modelflg = 0, shdflg = 0,
       trcflg = 0, hdrflg = 0, frcflg = 0, initflg = 0, grdflg = 0, ntrlflg = 0, nudgeflg = 0, resetflg = 0,
       lakeflg = 0, iceflg = 0, icerivflg = 0, icelakeflg = 0, divertflg = 0, pafflg = 0, fliflg = 0, tb0flg = 0,
       xmlflg = 0;

  /// Numbers 1 to 70 (entry 0 unused); names are kept without trailing blanks.
  std::array<std::string, file_name_count + 1> file_names{};

  bool operator==(const event_settings&) const = default;
};

/// `model_settings`: the flags and factors in effect for the event in hand.
struct ModelSettings {
  char snwflg = 0, sedflg = 0, vapflg = 0, smrflg = 0, resinflg = 0, tbcflg = 0, resumflg = 0, contflg = 0,
       routeflg = 0, crseflg = 0, ensimflg = 0, picflg = 0, wetflg = 0, modelflg = 0, shdflg = 0, trcflg = 0,
       frcflg = 0, initflg = 0, grdflg = 0, ntrlflg = 0, nudgeflg = 0, divertflg = 0, pafflg = 0;
  float precip_scale = 0;
  float snow_scale = 0;
  float temp_scale = 0;
  std::int32_t rain_hours = 0;
  std::int32_t flow_hours = 0;
  std::int32_t deltat_report = 0;

  bool operator==(const ModelSettings&) const = default;
};

/// How the letter case of a flag in effect is made uniform.
enum class CaseRule {
  plain,      // Y -> y; N and blank -> n
  resume,     // as plain, and S -> s
  model,      // R, I, D -> r, i, d; N and blank -> n; an upper-case Y stays
  unchanged,  // initflg and divertflg are taken exactly as given
};

/// A flag in effect: its field of the event record and of the settings, the label of the
/// as-used echo (":esimflg" shows resinflg) and its letter-case rule.
struct EffectiveFlag {
  char event_settings::*record;
  char ModelSettings::*used;
  const char* label;
  CaseRule rule;
};

/// The 23 flags in effect, in the order of the as-used echo.
std::span<const EffectiveFlag> effective_flags();

/// `first_event_memory`: what the first event of the run fixes for every chained event.
struct FirstEventMemory {
  char snwflg = 0, sedflg = 0, resinflg = 0, wetflg = 0, routeflg = 0, modelflg = 0, trcflg = 0, frcflg = 0,
       divertflg = 0, pafflg = 0;
  std::int32_t deltat_report = 0;
  float precip_scale = 0;  // P1
  float snow_scale = 0;    // S1
  float temp_scale = 0;    // T1
  // Set when the first event gives the flag as "a": the flag is "y" in every event.
  bool ensimflg_all = false, grdflg_all = false, ntrlflg_all = false, smrflg_all = false;
  bool differences_seen = false;
};

/// Everything the event reader keeps from one read to the next.
struct EventState {
  event_settings event;
  ModelSettings model_settings;
  FirstEventMemory first_event_memory;
  bool first_call = true;  // the next read is the first of the run
};

/// The start date and the rain conversion of the event in hand (`event_year`,
/// `event_month`, `event_day`, `rain_conversion`).
struct EventValues {
  std::int32_t year = 0, month = 0, day = 0;
  float rain_conversion = 0;

  bool operator==(const EventValues&) const = default;
};

/// What the settings of an event warn about; the run goes on (the program waits for Enter).
struct EventWarning {
  enum class kind {
    resume_flag,  // a chained event whose resumflg is not "n": the state variables are reinitialised
  };
  kind code = kind::resume_flag;
  char flag = 0;  // the flag in effect
};

/// Step A: the event's start date and rain conversion, and the settings taken as the event
/// file gives them.
EventValues derive_event_values(EventState& state);

/// Step B: a run that had a climate-normals difference file (file name 60) in its first
/// event must have one in every event; `exists` tells whether this event's does. Throws
/// `event_error` (`differences_missing`, naming `file`) otherwise.
void check_differences_file(EventState& state, bool first_event, bool exists, const std::string& file);

/// Step C: flags and factors carried over from the first event, letter case made uniform,
/// and the checks between flags, which throw `event_error` (`init_flag`, `route_flag`,
/// naming `file`). Returns the warning of a chained event that asks to reinitialise the
/// state variables.
std::optional<EventWarning> derive_model_flags(EventState& state, bool first_event, const std::string& file);

}  // namespace vrenk
