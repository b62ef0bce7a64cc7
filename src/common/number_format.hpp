#pragma once
// Number layouts of the suite's fixed-column and free-format lines.
#include <cstdint>
#include <string>

namespace vrenk {

/// Appends `value` right-aligned in `width` columns; a value too wide is a field of '*'.
void append_int(std::string& out, std::int64_t value, int width);
/// Appends `value` in fixed-point notation with `decimals` digits after the point,
/// right-aligned in `width` columns and correctly rounded from its exact binary value;
/// a value too wide (or not finite) is a field of '*'.
void append_fixed(std::string& out, double value, int width, int decimals);

/// Writes `value` right-aligned into `field` (exactly `width` chars); '*' when too wide.
void format_int(char* field, std::int64_t value, int width);
/// Writes fixed-point `value` into `field` (exactly `width` chars); returns false when too wide.
bool format_fixed(char* field, double value, int width, int decimals);

/// A real in free-format lines: the shortest text that reads back as the same 32-bit real,
/// always with a decimal point (for example 672.0, 0.25, 1.5E+20).
std::string free_real(float value);

}  // namespace vrenk
