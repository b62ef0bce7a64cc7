/*
 * Converts between CF "UNIT since DATE" text, whole-hour frame stamps and one integer count of
 * seconds since 1970-01-01 00:00 in the proleptic Gregorian calendar. A small cursor parser,
 * take_number and take_char shortening a string_view as they consume it, reads dates, optional
 * times and zones. days_of checks dates with std::chrono and counts their days. stamp_of,
 * day_start_of and format_instant go back from seconds, rounding negative instants to the earlier
 * day or hour. first_kept_stamp and last_kept_stamp widen a date given without an hour to the
 * stamps of vrenk's day.
 */
#include "cf_time.hpp"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace vrenk::convert {

namespace {

using namespace std::chrono;

constexpr std::int64_t seconds_per_day = 86400;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

// A run of digits at the front of `text`, consumed; false when there is none. `digits`
// gets how many there were.
bool take_number(std::string_view& text, std::int64_t& value, std::size_t* digits = nullptr) {
  // Requiring a digit first keeps from_chars from taking a sign; a run of digits too long for 64
  // bits fails as no number.
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front()))) return false;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{}) return false;
  if (digits) *digits = static_cast<std::size_t>(ptr - text.data());
  text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
  return true;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// The years a stamp may have: those the calendar types hold, and no r2c stamp is earlier.
constexpr std::int64_t first_year = -9999, last_year = 32767;

// Days since 1970-01-01 of a date, or nothing when there is no such date.
std::optional<std::int64_t> days_of(std::int64_t y, std::int64_t m, std::int64_t d) {
  // The range check comes first so the casts to int and unsigned below cannot wrap; ok() then
  // refuses days past the end of the month, such as 2023-02-29.
  if (y < first_year || y > last_year || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  const year_month_day date{year{static_cast<int>(y)}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}};
  if (!date.ok()) return std::nullopt;
  // sys_days counts days from 1970-01-01, negative before it.
  return sys_days{date}.time_since_epoch().count();
}

// A time zone after a time: "Z", "UTC", "GMT", or an offset "[+|-]h[:mm]" or "[+|-]hhmm"
// (UDUNITS reads an unsigned one, as wgrib2 writes it, as east of Greenwich). Sets `offset`
// in seconds; false when the text is none of these.
bool parse_zone(std::string_view text, std::int64_t& offset) {
  offset = 0;
  text = trim(text);
  const std::string zone = lower(text);
  // An empty rest means no zone, which is offset 0.
  if (zone.empty() || zone == "z" || zone == "utc" || zone == "gmt") return true;
  int sign = 1;
  // The zone is not empty here, so front() has a character to read.
  if (text.front() == '+' || text.front() == '-') {
    sign = text.front() == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  std::int64_t hours = 0, minutes = 0;
  std::size_t digits = 0;
  if (!take_number(text, hours, &digits)) return false;
  if (take_char(text, ':')) {
    if (!take_number(text, minutes)) return false;
  } else if (digits == 4) {
    minutes = hours % 100;
    hours /= 100;
  } else if (digits > 2) {
    return false;
  }
  // Leftover text, an hour above 14 or minutes above 59 refuse the zone.
  if (!text.empty() || hours > 14 || minutes > 59) return false;
  // "+01:00" gives 3600, and the caller subtracts it, so 12:00+01:00 is 11:00 UTC.
  offset = sign * (hours * 3600 + minutes * 60);
  return true;
}

// "Y-M-D[( |T)h[:m[:s[.f]]]][ zone]" as seconds since 1970; fractions of a second must be
// 0, since frames are stamped on whole hours.
std::optional<StampOption> parse_date_time(std::string_view text) {
  text = trim(text);
  std::int64_t y = 0, m = 0, d = 0, hour = 0, minute = 0, second = 0;
  // A leading '-' marks a negative year, since take_number never reads a sign.
  const bool negative_year = take_char(text, '-');
  if (!take_number(text, y) || !take_char(text, '-') || !take_number(text, m) || !take_char(text, '-') ||
      !take_number(text, d))
    return std::nullopt;
  const std::optional<std::int64_t> days = days_of(negative_year ? -y : y, m, d);
  if (!days) return std::nullopt;
  bool has_time = false;
  // A blank or 'T' followed by a non-digit leaves the text for parse_zone, so "2000-01-01 UTC" has
  // a zone but no time.
  if (!text.empty() && (text.front() == ' ' || text.front() == 'T')) {
    std::string_view rest = trim(text.substr(1));
    if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front()))) {
      text = rest;
      has_time = true;
      if (!take_number(text, hour)) return std::nullopt;
      if (take_char(text, ':')) {
        if (!take_number(text, minute)) return std::nullopt;
        if (take_char(text, ':')) {
          if (!take_number(text, second)) return std::nullopt;
          if (take_char(text, '.')) {
            std::int64_t fraction = 0;
            // Any nonzero fraction is refused, while "00" reads as 0 and passes.
            if (!take_number(text, fraction) || fraction != 0) return std::nullopt;
          }
        }
      }
      // Hour 24 is accepted and lands on 00:00 of the next day.
      if (hour > 24 || minute > 59 || second > 59) return std::nullopt;
    }
  }
  std::int64_t offset = 0;
  if (!parse_zone(text, offset)) return std::nullopt;
  // "1970-01-02 01:00 +01:00" gives 1 × 86400 + 3600 − 3600 = 86400.
  return StampOption{*days * seconds_per_day + hour * 3600 + minute * 60 + second - offset, has_time};
}

}  // namespace

std::int64_t stamp_seconds(const FrameStamp& stamp) {
  const year_month_day date{year{stamp.year}, month{static_cast<unsigned>(stamp.month)},
                            day{static_cast<unsigned>(stamp.day)}};
  // Hour 24 comes out equal to hour 0 of the next day; the date itself is not checked here.
  return std::int64_t{sys_days{date}.time_since_epoch().count()} * seconds_per_day + std::int64_t{stamp.hour} * 3600;
}

std::int64_t day_start_of(std::int64_t seconds) {
  // Division truncates toward zero, so a negative instant inside a day moves back one more day: −1
  // second gives day −1, start −86400.
  std::int64_t days = seconds / seconds_per_day;
  if (seconds % seconds_per_day < 0) --days;
  return days * seconds_per_day;
}

std::optional<FrameStamp> stamp_of(std::int64_t seconds) {
  if (seconds % 3600 != 0) return std::nullopt;
  const std::int64_t start = day_start_of(seconds);
  // The bounds are worked out once, on the first call.
  static const std::int64_t first = sys_days{year{first_year} / January / 1}.time_since_epoch().count();
  static const std::int64_t last = sys_days{year{last_year} / December / 31}.time_since_epoch().count();
  const std::int64_t days = start / seconds_per_day;
  if (days < first || days > last) return std::nullopt;
  // The hour is taken within its day, 0 to 23, so hour 24 never comes out of here.
  const year_month_day date{sys_days{std::chrono::days{days}}};
  return FrameStamp{static_cast<int>(date.year()), static_cast<std::int32_t>(unsigned{date.month()}),
                    static_cast<std::int32_t>(unsigned{date.day()}),
                    static_cast<std::int32_t>((seconds - start) / 3600)};
}

std::string format_instant(std::int64_t seconds) {
  // Seconds past the hour are kept non-negative for negative instants: −1 gives 3599 and the hour
  // of −3600, printing 1969-12-31 23:59:59; a year out of range prints zeros.
  const std::int64_t within = ((seconds % 3600) + 3600) % 3600;
  const std::optional<FrameStamp> hour = stamp_of(seconds - within);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", hour ? hour->year : 0, hour ? hour->month : 0,
                hour ? hour->day : 0, hour ? hour->hour : 0, static_cast<int>(within / 60),
                static_cast<int>(within % 60));
  return text;
}

std::optional<TimeAxisUnits> parse_time_units(std::string_view text, std::string& error) {
  const std::string lowered = lower(trim(text));
  // Lowering keeps each character in place, so positions here match trim(text), and the date can
  // be cut from it at since + 7, the length of " since ".
  const std::size_t since = lowered.find(" since ");
  if (since == std::string::npos) {
    error = "expected \"UNIT since DATE\"";
    return std::nullopt;
  }
  const std::string unit(trim(std::string_view(lowered).substr(0, since)));
  TimeAxisUnits units;
  // The unit is matched in lower case: "Hours", "HR" and "h" all give 3600.
  if (unit == "s" || unit == "sec" || unit == "secs" || unit == "second" || unit == "seconds")
    units.seconds_per_unit = 1;
  else if (unit == "min" || unit == "mins" || unit == "minute" || unit == "minutes")
    units.seconds_per_unit = 60;
  else if (unit == "h" || unit == "hr" || unit == "hrs" || unit == "hour" || unit == "hours")
    units.seconds_per_unit = 3600;
  else if (unit == "d" || unit == "day" || unit == "days")
    units.seconds_per_unit = 86400;
  else {
    error = "time unit \"" + unit + "\" is not seconds, minutes, hours or days";
    return std::nullopt;
  }
  // The date is parsed from the original text, whose "T" and "Z" are upper case.
  const std::optional<StampOption> origin = parse_date_time(trim(text).substr(since + 7));
  if (!origin) {
    error = "the reference date is not \"YYYY-MM-DD[ hh:mm:ss]\"";
    return std::nullopt;
  }
  units.origin = origin->seconds;
  return units;
}

bool is_standard_calendar(std::string_view calendar) {
  const std::string name = lower(trim(calendar));
  // An empty or all-blank name counts as standard.
  return name.empty() || name == "standard" || name == "gregorian" || name == "proleptic_gregorian";
}

bool is_julian_calendar(std::string_view calendar) { return lower(trim(calendar)) == "julian"; }

std::optional<StampOption> parse_stamp_option(std::string_view text) { return parse_date_time(text); }

std::int64_t first_kept_stamp(const StampOption& start) {
  // A date alone starts at its 01:00 (2020-05-01 keeps from 2020-05-01 01:00); a given hour is
  // used as it is.
  return start.has_time ? start.seconds : start.seconds + 3600;
}

std::int64_t last_kept_stamp(const StampOption& end) {
  // A date alone ends at 00:00 of the next day, the last hourly stamp of that date's vrenk day.
  return end.has_time ? end.seconds : end.seconds + seconds_per_day;
}

}  // namespace vrenk::convert
