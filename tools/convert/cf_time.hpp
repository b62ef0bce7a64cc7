#pragma once
// Time in the CF form "UNIT since DATE" with the standard calendar, and the whole-hour
// stamps of r2c frames. Instants are counted in seconds since 1970-01-01 00:00 (proleptic
// Gregorian, which is the standard calendar for every date after 1582).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/run_state.hpp"

namespace vrenk::convert {

/// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);

/// Seconds since 1970-01-01 00:00 of a frame stamp (year, month, day, hour 0-24).
std::int64_t stamp_seconds(const FrameStamp& stamp);

/// The stamp of an instant; `std::nullopt` when it is not on a whole hour. Hour 0 is
/// written as hour 0 of its day, as the r2c writer takes it.
std::optional<FrameStamp> stamp_of(std::int64_t seconds);

/// "YYYY-MM-DD hh:mm:ss" of an instant.
std::string format_instant(std::int64_t seconds);

/// A parsed time unit: instant = origin + value x seconds_per_unit.
struct TimeAxisUnits {
  double seconds_per_unit = 0;
  std::int64_t origin = 0;  // seconds since 1970-01-01 00:00
};

/// Parses "UNIT since DATE" (UNIT seconds, minutes, hours or days, singular, plural or
/// abbreviated; DATE "Y-M-D", optionally followed by a time "h:m[:s[.f]]" after a blank or
/// "T", and by "Z", "UTC" or a zero offset). The error text says what was expected.
std::optional<TimeAxisUnits> parse_time_units(std::string_view text, std::string& error);

/// Whether a CF calendar name is the standard (Gregorian) calendar; an empty name is.
bool is_standard_calendar(std::string_view calendar);

/// A stamp given on the command line: "YYYY-MM-DD", "YYYY-MM-DDThh", "YYYY-MM-DD hh:mm"
/// and the like (the same date and time grammar as the units), as seconds.
std::optional<std::int64_t> parse_stamp_option(std::string_view text);

}  // namespace vrenk::convert
