/*
 * Lays out integers and fixed-point reals right-aligned in fixed-width columns, filling the field
 * with '*' when the text does not fit, and writes reals in a short free form. The append functions
 * grow the string by the width and let the format functions write into the new room.
 */
#include "common/number_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vrenk {

void format_int(char* field, std::int64_t value, int width) {
  std::array<char, 24> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  const auto len = static_cast<std::size_t>(res.ptr - buf.data());
  const auto w = static_cast<std::size_t>(width);
  // 12345 in width 4 becomes "****"; -7 in width 4 becomes "  -7".
  if (len > w) {
    std::memset(field, '*', w);
  } else {
    std::memset(field, ' ', w - len);
    std::memcpy(field + (w - len), buf.data(), len);
  }
}

void append_int(std::string& out, std::int64_t value, int width) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(width));
  format_int(out.data() + at, value, width);
}

bool format_fixed(char* field, double value, int width, int decimals) {
  const auto w = static_cast<std::size_t>(width);
  if (!std::isfinite(value)) {
    std::memset(field, '*', w);
    return false;
  }
  std::array<char, 400> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
  auto len = static_cast<std::size_t>(res.ptr - buf.data());
  // Text that does not fit in buf makes to_chars report an error, handled like a value too wide.
  if (res.ec != std::errc{} || len > w) {
    std::memset(field, '*', w);
    return false;
  }
  std::memset(field, ' ', w - len);
  std::memcpy(field + (w - len), buf.data(), len);
  return true;
}

void append_fixed(std::string& out, double value, int width, int decimals) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(width));
  format_fixed(out.data() + at, value, width, decimals);
}

std::string free_real(float value) {
  std::array<char, 64> buf{};
  auto res = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  std::string text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
  for (char& c : text)
    if (c == 'e') c = 'E';
  // 672 comes out of to_chars as "672" and gets ".0"; "1.5E+20" already has its E and stays; inf
  // and nan get nothing added.
  if (std::isfinite(value) && text.find_first_of(".E") == std::string::npos) text += ".0";
  return text;
}

}  // namespace vrenk
