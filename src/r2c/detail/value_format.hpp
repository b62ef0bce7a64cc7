#pragma once
// The data values of an r2c file as the writer produces them, in the layout of the file.
// Values are formatted straight into a caller's buffer: the output of a year of hourly
// frames passes through here, so nothing allocates.
#include <cstddef>
#include <cstdint>

#include "r2c/r2c.hpp"

namespace vrenk::r2c::detail {

/// Values of one output line at most; a longer row continues on the next line.
inline constexpr std::size_t values_per_line = 9999;

/// Characters that `format_row` writes at most for `count` values (newline included).
std::size_t row_text_size(const Layout& layout, std::size_t count);

/// Characters that `format_row` writes for `count` values, exactly.
std::size_t row_text_length(const Layout& layout, std::size_t count);

/// The fields of one row that were written as asterisks.
struct RowOverflow {
  std::size_t count = 0;
  std::size_t first = 0;  // the first one's value number in the row, from 1; 0 for none
};

/// Writes one data row: each value preceded by a blank, a new line after every
/// `values_per_line` values and at the end. Returns the number of characters written
/// (at most `row_text_size`); `overflow` tells which fields did not fit.
std::size_t format_row(const float* values, std::size_t count, const Layout& layout, char* out, RowOverflow& overflow);
/// The same, for a caller that does not ask which fields did not fit.
std::size_t format_row(const float* values, std::size_t count, const Layout& layout, char* out);

/// Writes `value` in exactly `layout.width` characters; a value too wide for the field,
/// NaN or an infinity gives a field of '*'.
void format_value(float value, const Layout& layout, char* field);

/// The layout of 6 columns with 2 decimals, the one every output of vrenk uses: writes
/// exactly 6 characters, rounded from the exact value as printf("%6.2f") does.
void format_f6_2(float value, char* field);

/// Mantissa-first exponent notation: "0.", `digits` significant digits, "E" and a signed
/// two-digit exponent (0.123457E+01), right-aligned; a negative value that does not fit
/// drops the leading zero (-.123457E+01).
void format_exponent(float value, int width, int digits, char* field);

}  // namespace vrenk::r2c::detail
