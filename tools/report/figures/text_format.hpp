#pragma once
// Numbers and texts as the report writes them: the CSV tables carry the shortest text
// that reads back as the same value (so tests and scripts can check figures exactly),
// the page rounds for reading.
#include <cstdint>
#include <string>
#include <string_view>

#include "figures/day_stats.hpp"

namespace vrenk::report {

/// Shortest round-trip text of a double ("8", "0.25", "1.0000000149011612").
std::string exact_number(double value);
/// Shortest round-trip text of a 32-bit real.
std::string exact_number(float value);
/// Digits after the point in the shortest text of a 32-bit real (0.05f: 2); 9 for a
/// text with an exponent.
int decimals_of(float value);
/// A coordinate with `decimals` digits after the point, trailing zeros dropped ("-80.475").
std::string coordinate(double value, int decimals);
/// Fixed-point with `decimals` digits ("12.35"); "-" for a value that is not finite.
std::string rounded(double value, int decimals);
/// "2018-01-05".
std::string iso_date(const Date& date);
/// Escapes &, <, > and " for HTML and XML text and attribute values.
std::string escaped(std::string_view text);

}  // namespace vrenk::report

namespace vrenk::report {

/// A fraction as a percentage with one decimal; a share that is not 0 never reads as
/// "0.0 %" ("< 0.1 %"), nor one that is not whole as "100.0 %" ("> 99.9 %").
std::string percent_text(double fraction);
/// "1 frame", "2 frames": a count with its noun, the plural formed with an "s".
std::string count_of(std::int64_t count, const std::string& noun);

}  // namespace vrenk::report
