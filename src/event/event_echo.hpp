#pragma once
// The debug-log echo of an event file as it was read and of the settings in effect.
#include "event/event_settings.hpp"

namespace vrenk {

class OutputFile;

/// The date, the numeric settings and the flags as read, one value per line.
void write_event_echo(OutputFile& log, const event_settings& event);

/// One line per file-name number 1 to 70: the number and the name.
void write_file_name_lines(OutputFile& log, const event_settings& event);

/// Step D: the settings in effect, with the event's rain conversion.
void write_settings_echo(OutputFile& log, const EventState& state, float rain_conversion);

}  // namespace vrenk
