#pragma once
// Values of header and frame lines: a token that is not a number of its type is an error
// naming the file, the line and the token.
#include <cstdint>
#include <string_view>

namespace vrenk {

/// Where a value being converted comes from.
struct LineSource {
  std::string_view file;         // the file's name as the caller gave it
  std::string_view line;         // the line holding the value
  std::int64_t line_number = 0;  // from 1; 0 when not known
};

/// Converts a token as a free-format integer or real; throws `r2c_error` (`bad_value`).
std::int32_t integer_value(const LineSource& source, std::string_view token);
float real_value(const LineSource& source, std::string_view token);

}  // namespace vrenk
