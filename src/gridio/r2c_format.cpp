/*
 * Converts a token to an integer or a real with the free-format readers; a token that fails goes
 * to bad_value with the source's console, file and line.
 */
#include "gridio/r2c_format.hpp"

#include "common/fatal.hpp"
#include "event/free_format.hpp"

namespace vrenk {

std::int32_t integer_value(const ValueSource& source, std::string_view token) {
  const auto value = read_integer(token);
  if (!value) bad_value(source.console, source.file, source.line, token, "an integer");
  return *value;
}

float real_value(const ValueSource& source, std::string_view token) {
  const auto value = read_real(token);
  if (!value) bad_value(source.console, source.file, source.line, token, "a real number");
  return *value;
}

}  // namespace vrenk
