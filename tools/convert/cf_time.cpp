#include "cf_time.hpp"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace vrenk::convert {

namespace {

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

// A run of digits at the front of `text`, consumed; false when there is none.
bool take_number(std::string_view& text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
  return true;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

int days_in_month(std::int64_t year, std::int64_t month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// "Y-M-D[( |T)h[:m[:s[.f]]]][Z| UTC|(+|-)hh[:mm]]" as seconds since 1970; fractions of a
// second must be 0, since frames are stamped on whole hours.
std::optional<std::int64_t> parse_date_time(std::string_view text) {
  text = trim(text);
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool negative_year = take_char(text, '-');
  if (!take_number(text, year) || !take_char(text, '-') || !take_number(text, month) || !take_char(text, '-') ||
      !take_number(text, day))
    return std::nullopt;
  if (negative_year) year = -year;
  if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
  if (!text.empty() && (text.front() == ' ' || text.front() == 'T')) {
    std::string_view rest = trim(text.substr(1));
    if (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front()))) {
      text = rest;
      if (!take_number(text, hour)) return std::nullopt;
      if (take_char(text, ':')) {
        if (!take_number(text, minute)) return std::nullopt;
        if (take_char(text, ':')) {
          if (!take_number(text, second)) return std::nullopt;
          if (take_char(text, '.')) {
            std::int64_t fraction = 0;
            if (!take_number(text, fraction) || fraction != 0) return std::nullopt;
          }
        }
      }
      if (hour > 24 || minute > 59 || second > 59) return std::nullopt;
    }
  }
  std::int64_t offset = 0;
  text = trim(text);
  if (text == "Z" || text == "UTC" || text == "utc" || text.empty()) {
    // no offset
  } else if (text.front() == '+' || text.front() == '-') {
    const bool minus = text.front() == '-';
    text.remove_prefix(1);
    std::int64_t oh = 0, om = 0;
    if (!take_number(text, oh)) return std::nullopt;
    if (take_char(text, ':') && !take_number(text, om)) return std::nullopt;
    if (!text.empty() || oh > 14 || om > 59) return std::nullopt;
    offset = (minus ? -1 : 1) * (oh * 3600 + om * 60);
  } else {
    return std::nullopt;
  }
  return days_from_civil(year, month, day) * seconds_per_day + hour * 3600 + minute * 60 + second - offset;
}

}  // namespace

std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Howard Hinnant's algorithm: exact for every proleptic Gregorian date.
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::int64_t stamp_seconds(const FrameStamp& stamp) {
  return days_from_civil(stamp.year, stamp.month, stamp.day) * seconds_per_day + std::int64_t{stamp.hour} * 3600;
}

std::optional<FrameStamp> stamp_of(std::int64_t seconds) {
  if (seconds % 3600 != 0) return std::nullopt;
  std::int64_t days = seconds / seconds_per_day;
  std::int64_t rest = seconds % seconds_per_day;
  if (rest < 0) {
    rest += seconds_per_day;
    --days;
  }
  // Inverse of days_from_civil.
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2);
  if (year < -9999 || year > 99999) return std::nullopt;
  return FrameStamp{static_cast<std::int32_t>(year), static_cast<std::int32_t>(month), static_cast<std::int32_t>(day),
                    static_cast<std::int32_t>(rest / 3600)};
}

std::string format_instant(std::int64_t seconds) {
  const std::optional<FrameStamp> hour = stamp_of(seconds - ((seconds % 3600) + 3600) % 3600);
  const std::int64_t within = ((seconds % 3600) + 3600) % 3600;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", hour ? hour->year : 0, hour ? hour->month : 0,
                hour ? hour->day : 0, hour ? hour->hour : 0, static_cast<int>(within / 60),
                static_cast<int>(within % 60));
  return text;
}

std::optional<TimeAxisUnits> parse_time_units(std::string_view text, std::string& error) {
  const std::string lowered = lower(trim(text));
  const std::size_t since = lowered.find(" since ");
  if (since == std::string::npos) {
    error = "expected \"UNIT since DATE\"";
    return std::nullopt;
  }
  const std::string unit(trim(std::string_view(lowered).substr(0, since)));
  TimeAxisUnits units;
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
  const std::optional<std::int64_t> origin = parse_date_time(trim(text).substr(since + 7));
  if (!origin) {
    error = "the reference date is not \"YYYY-MM-DD[ hh:mm:ss]\"";
    return std::nullopt;
  }
  units.origin = *origin;
  return units;
}

bool is_standard_calendar(std::string_view calendar) {
  const std::string name = lower(trim(calendar));
  return name.empty() || name == "standard" || name == "gregorian" || name == "proleptic_gregorian";
}

std::optional<std::int64_t> parse_stamp_option(std::string_view text) { return parse_date_time(text); }

}  // namespace vrenk::convert
