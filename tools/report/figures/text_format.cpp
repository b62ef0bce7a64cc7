/*
 * Turns numbers, dates and text into the strings the report prints. The CSV side uses
 * std::to_chars shortest forms, which read back as the same value; the page side uses fixed-point
 * rounding. coordinate and percent_text both go through rounded, so a change to its handling of
 * non-finite values or negative zero reaches both. escaped makes text fit for HTML or XML.
 */
#include "figures/text_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vrenk::report {

namespace {

template <typename Real>
std::string shortest(Real value) {
  char text[64];
  // 64 characters is more than the longest shortest form of any double or float, so the conversion
  // always fits.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

}  // namespace

std::string exact_number(double value) { return shortest(value); }
std::string exact_number(float value) { return shortest(value); }

int decimals_of(float value) {
  const std::string text = shortest(value);
  // An exponent form such as "1e-10" has no plain count of digits after the point. Otherwise 0.05f
  // gives "0.05", point at 1, size 4, so 4 - 1 - 1 = 2.
  if (text.find_first_of("eE") != std::string::npos) return 9;
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string coordinate(double value, int decimals) {
  std::string out = rounded(value, decimals);
  // Zeros are trimmed only after a point, so "100" keeps its zeros. "12.500" becomes "12.5" and
  // "3.000" becomes "3".
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out;
}

std::string rounded(double value, int decimals) {
  if (!std::isfinite(value)) return "-";
  char text[400];  // room for the largest double in fixed notation
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string out(text, result.ptr);
  // Example: -0.004 with 2 decimals gives "-0.00", which holds only '-', '0' and '.', so the sign
  // is dropped to give "0.00".
  if (out.find_first_not_of("-0.") == std::string::npos && out[0] == '-') out.erase(0, 1);  // no "-0.00"
  return out;
}

std::string iso_date(const Date& date) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace vrenk::report

namespace vrenk::report {

std::string percent_text(double fraction) {
  if (!std::isfinite(fraction)) return "-";
  const double percent = 100 * fraction;
  // Example: fraction 0.0004 is 0.04 percent, which rounded would print as "0.0", so "< 0.1 %" is
  // returned instead. Fraction 0.9996 (99.96 percent) likewise takes the next branch.
  if (percent > 0 && percent < 0.05) return "< 0.1 %";
  if (percent < 100 && percent >= 99.95) return "> 99.9 %";
  // Small negative shares get the same care; anything at or below -0.05 percent is rounded
  // normally.
  if (percent < 0 && percent > -0.05) return "> -0.1 %";
  return rounded(percent, 1) + " %";
}

std::string count_of(std::int64_t count, const std::string& noun) {
  // Only exactly 1 is singular: 0 gives "0 frames".
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace vrenk::report
