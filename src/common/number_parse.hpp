#pragma once
// Conversion of number tokens in the forms the suite's input files use
// (Fortran-era free format): an optional sign, digits with or without a decimal
// point (".5", "5."), an exponent written with E or D in either case. The whole
// token must be a number; blanks are not part of it.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vrenk {

/// An optional '+' or '-' followed by digits, within the 32-bit range.
std::optional<std::int32_t> parse_integer(std::string_view token);

/// A decimal or exponent number, correctly rounded to the nearest 32-bit real;
/// also NaN and Inf/Infinity in any case. Out-of-range magnitudes are rejected.
std::optional<float> parse_real(std::string_view token);

/// The same grammar as `parse_real`, correctly rounded to the nearest 64-bit real: for
/// values such as a grid's origin and cell size, which tools carry with their full digits.
std::optional<double> parse_double(std::string_view token);

/// Parses a real from the start of [first, last): returns the end of the number, or
/// nullptr when no number stands there. Same grammar as `parse_real`. The hot path of
/// the grid readers: plain decimals ("12.34", "0.000") take an exact integer fast path.
const char* parse_real_prefix(const char* first, const char* last, float& value);

}  // namespace vrenk
