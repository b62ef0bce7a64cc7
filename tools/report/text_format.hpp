#pragma once
// Numbers and texts as the report writes them: the CSV tables carry the shortest text
// that reads back as the same value (so tests and scripts can check figures exactly),
// the page rounds for reading.
#include <string>
#include <string_view>

#include "day_stats.hpp"

namespace vrenk::report {

/// Shortest round-trip text of a double ("8", "0.25", "1.0000000149011612").
std::string exact_number(double value);
/// Shortest round-trip text of a 32-bit real.
std::string exact_number(float value);
/// A cell-centre coordinate, to 10 significant digits ("-80.475").
std::string coordinate(double value);
/// Fixed-point with `decimals` digits ("12.35"); "-" for a value that is not finite.
std::string rounded(double value, int decimals);
/// "2018-01-05".
std::string iso_date(const Date& date);
/// Escapes &, <, > and " for HTML and XML text and attribute values.
std::string escaped(std::string_view text);

}  // namespace vrenk::report
