/*
 * Converts one token of a header or frame line to an integer or a real with the free-format
 * readers; a token they reject throws `r2c_error` of kind `bad_value`, carrying the source's line
 * number and the token.
 */
#include "r2c/r2c_values.hpp"

#include <string>

#include "common/free_format.hpp"
#include "r2c/r2c_error.hpp"

namespace vrenk {

namespace {

// `expected` ends the first message line, so a token "x1" read as an integer gives "ERROR: 'x1' is
// not an integer".
[[noreturn]] void bad_value(const LineSource& source, std::string_view token, std::string_view expected) {
  throw r2c_error(
      r2c_error::kind::bad_value, std::string(source.file),
      {"ERROR: '" + std::string(token) + "' is not " + std::string(expected), "   in line: " + std::string(source.line),
       "FILE=" + std::string(source.file), "Program aborted: bad value in input file"})
      .at(source.line_number, std::string(token));
}

}  // namespace

std::int32_t integer_value(const LineSource& source, std::string_view token) {
  const auto value = read_integer(token);
  // An empty result means the token is not an integer; `bad_value` never returns.
  if (!value) bad_value(source, token, "an integer");
  return *value;
}

float real_value(const LineSource& source, std::string_view token) {
  const auto value = read_real(token);
  if (!value) bad_value(source, token, "a real number");
  return *value;
}

}  // namespace vrenk
