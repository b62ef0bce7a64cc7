/*
 * Writes the debug-log echo of an event: the date, numbers and flags as read, the numbered file
 * names, and the settings in effect. Flags are printed through tables that pair each label with a
 * pointer to a char member. The as-read echo reads them from event_settings, and the settings echo
 * reads them from ModelSettings through effective_flags(). Every value goes on a line of its own
 * via free_line, and the settings echo pads its labels to 30 characters.
 */
#include "event/event_echo.hpp"

#include <string>

#include "common/free_line.hpp"
#include "common/output_file.hpp"
#include "common/text.hpp"

namespace vrenk {

namespace {

// One as-read flag: the label is printed exactly as written, padding included, and flag points to
// the char member of event_settings that holds it.
struct EchoedFlag {
  const char* label;
  char event_settings::*flag;
};

// The flags of the as-read echo, in its order (kenueflg is not echoed).
constexpr EchoedFlag echoed_flags[] = {
    {"event%snwflg   ", &event_settings::snwflg},       {"event%sedflg   ", &event_settings::sedflg},
    {"event%vapflg   ", &event_settings::vapflg},       {"event%smrflg   ", &event_settings::smrflg},
    {"event%resinflg ", &event_settings::resinflg},     {"event%tbcflg   ", &event_settings::tbcflg},
    {"event%resumflg ", &event_settings::resumflg},     {"event%contflg  ", &event_settings::contflg},
    {"event%routeflg ", &event_settings::routeflg},     {"event%crseflg  ", &event_settings::crseflg},
    {"event%ensimflg ", &event_settings::ensimflg},     {"event%picflg   ", &event_settings::picflg},
    {"event%wetflg   ", &event_settings::wetflg},       {"event%modelflg ", &event_settings::modelflg},
    {"event%shdflg   ", &event_settings::shdflg},       {"event%trcflg   ", &event_settings::trcflg},
    {"event%frcflg   ", &event_settings::frcflg},       {"event%initflg  ", &event_settings::initflg},
    {"event%grdflg   ", &event_settings::grdflg},       {"event%ntrlflg  ", &event_settings::ntrlflg},
    {"event%nudgeflg ", &event_settings::nudgeflg},     {"event%resetflg ", &event_settings::resetflg},
    {"event%hdrflg   ", &event_settings::hdrflg},       {"event%divertflg", &event_settings::divertflg},
    {"event%pafflg   ", &event_settings::pafflg},       {"event%fliflg   ", &event_settings::fliflg},
    {"event%lakeflg   ", &event_settings::lakeflg},     {"event%iceflg   ", &event_settings::iceflg},
    {"event%icerivflg   ", &event_settings::icerivflg}, {"event%icelakeflg   ", &event_settings::icelakeflg},
    {"event%tb0flg   ", &event_settings::tb0flg},       {"event%xmlflg   ", &event_settings::xmlflg},
};

}  // namespace

void write_event_echo(OutputFile& log, const event_settings& event) {
  log.line(std::string(44, '~'));
  log.line("data as read from the event file:");
  // The date's four fields, then ten numeric settings, each on its own line in a fixed order that
  // the reader of the log relies on.
  for (const std::int32_t value : {event.year, event.month, event.day, event.hour}) log.line(free_line(value));
  for (const float value :
       {event.intsoilmoisture, event.rainconvfactor, event.eventprecipscalefactor, event.precipscalefactor,
        event.eventsnowscalefactor, event.snowscalefactor, event.eventtempscalefactor, event.tempscalefactor,
        event.hoursraindata, event.hoursflowdata})
    log.line(free_line(value));
  log.line(free_line(event.deltat_report));
  log.line(free_line(event.noeventstofollow));
  log.line("flags as read from the event file:");
  // Each flag is read through its member pointer and shown by shown_flag, in the table's order.
  for (const EchoedFlag& echoed : echoed_flags) log.line(free_line(echoed.label, shown_flag(event.*echoed.flag)));
}

void write_file_name_lines(OutputFile& log, const event_settings& event) {
  // Numbers run from 1 to file_name_count inclusive, so entry 0 of file_names is never written.
  for (int number = 1; number <= event_settings::file_name_count; ++number)
    log.line(free_line(number, event.file_names[static_cast<std::size_t>(number)]));
}

void write_settings_echo(OutputFile& log, const EventState& state, float rain_conversion) {
  constexpr std::size_t label_width = 30;
  const event_settings& event = state.event;
  const ModelSettings& used = state.model_settings;
  // "#" padded to the label width, written between the groups of the settings echo.
  const std::string rule = pad_right("#", label_width);
  auto label = [](const char* text) { return pad_right(text, label_width); };

  log.line("flags and data as used in the model");
  log.line("Some data and flags from event 1 are used");
  log.line(rule);
  // These are the flags in effect, taken from model_settings, not the flags as read.
  for (const EffectiveFlag& flag : effective_flags())
    log.line(free_line(label(flag.label), shown_flag(used.*flag.used)));
  log.line(rule);
  const float moisture = event.intsoilmoisture;
  // The event's single soil-moisture value is written five times on the one line.
  log.line(free_line(label(":intSoilMoisture"), moisture, moisture, moisture, moisture, moisture));
  // The conversion is the one passed in by the caller, not the event's rainconvfactor as read.
  log.line(free_line(label(":rainConvFactor"), rain_conversion));
  // The event-specific scale factors come from the settings in effect, and the general ones from
  // the event as read.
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
