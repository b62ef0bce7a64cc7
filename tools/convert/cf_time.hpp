#pragma once
// Time in the CF form "UNIT since DATE" with the standard calendar, and the whole-hour
// stamps of r2c frames. Instants are counted in seconds since 1970-01-01 00:00 (proleptic
// Gregorian, which is the standard calendar for every date after 1582).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/frame_stamp.hpp"

namespace vrenk::convert {

/// Seconds since 1970-01-01 00:00 of a frame stamp (year, month, day, hour 0-24).
std::int64_t stamp_seconds(const FrameStamp& stamp);

/// The stamp of an instant; `std::nullopt` when it is not on a whole hour or its year is
/// beyond 32767. Hour 0 is written as hour 0 of its day, as the r2c writer takes it.
std::optional<FrameStamp> stamp_of(std::int64_t seconds);

/// "YYYY-MM-DD hh:mm:ss" of an instant.
std::string format_instant(std::int64_t seconds);

/// The start of the day (00:00) of an instant.
std::int64_t day_start_of(std::int64_t seconds);

/// A parsed time unit: instant = origin + value x seconds_per_unit.
struct TimeAxisUnits {
  double seconds_per_unit = 0;
  std::int64_t origin = 0;  // seconds since 1970-01-01 00:00
};

/// Parses "UNIT since DATE" as UDUNITS writes and reads it: UNIT seconds, minutes, hours
/// or days (singular, plural or abbreviated); DATE "Y-M-D", optionally followed by a time
/// "h[:m[:s[.f]]]" after a blank or "T", and by "Z", "UTC", "GMT" or an offset ("+01:00",
/// "-0500", and the unsigned "0:00" of wgrib2). The error text says what was expected.
std::optional<TimeAxisUnits> parse_time_units(std::string_view text, std::string& error);

/// Whether a CF calendar name is the standard (Gregorian) calendar; an empty name is.
bool is_standard_calendar(std::string_view calendar);

/// Whether a CF calendar name is the julian calendar.
bool is_julian_calendar(std::string_view calendar);

/// The instants from which julian dates and standard dates are the same dates, as the two
/// calendars count the same days between any two of them: 1900-03-01 00:00 up to, not
/// including, 2100-03-01 00:00 (1900 and 2100 are leap years only in the julian calendar).
/// IMERG labels its times julian, and they are standard dates.
inline constexpr std::int64_t julian_as_standard_from = -2203891200;  // 1900-03-01 00:00
inline constexpr std::int64_t julian_as_standard_until = 4107542400;  // 2100-03-01 00:00

/// A date and time given on the command line: "YYYY-MM-DD", "YYYY-MM-DDThh",
/// "YYYY-MM-DD hh:mm" and the like (the same date and time grammar as the units).
struct StampOption {
  std::int64_t seconds = 0;  // the instant, 00:00 of the date when no hour is given
  bool has_time = false;     // whether an hour was given
};
std::optional<StampOption> parse_stamp_option(std::string_view text);

/// The first and last frame stamps that --start and --end keep. An hour selects that
/// stamp; a date selects in vrenk's days, whose hourly frames are stamped DATE 01:00 to
/// DATE+1 00:00 and whose daily frame is stamped DATE 01:00: --start DATE keeps frames
/// from DATE 01:00 on, --end DATE those up to DATE+1 00:00.
std::int64_t first_kept_stamp(const StampOption& start);
std::int64_t last_kept_stamp(const StampOption& end);

}  // namespace vrenk::convert
