/*
 * Builds header numbers that carry their own text, and formats comment lines; a fixed number is
 * formatted once and its trimmed digits are kept as the text to write back.
 */
#include <string>

#include "common/free_format.hpp"
#include "common/number_format.hpp"
#include "common/text.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::r2c {

Number::Number(double value, std::string text)
    : value_(value), single_(static_cast<float>(value)), text_(std::move(text)) {}

Number Number::fixed(double value, int decimals, int width) {
  std::string text;
  append_fixed(text, value, width, decimals);
  return Number(value, std::string(trim(text)));
}

// A text becomes a Number only when read_real accepts it; single_ then keeps read_real's own
// 32-bit result rather than the double narrowed a second time.
std::optional<Number> Number::parse(std::string_view text) {
  const std::optional<float> single = read_real(text);
  if (!single) return std::nullopt;
  Number number(*read_double(text), std::string(free_format_field(text)));  // the same grammar: it reads
  number.single_ = *single;
  return number;
}

std::string Comment::line() const {
  std::string line = pad_right(text, 40);
  append_fixed(line, static_cast<double>(value), 16, 7);
  return line;
}

}  // namespace vrenk::r2c
