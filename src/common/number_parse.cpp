#include "common/number_parse.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace vrenk {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_nocase(const char* p, const char* last, std::string_view word) {
  if (static_cast<std::size_t>(last - p) < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lower(p[i]) != word[i]) return false;
  return true;
}

// Exact powers of ten representable in a double (10^0 .. 10^22).
constexpr std::array<double, 23> kPow10 = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Exact powers of ten representable in a float (10^0 .. 10^10).
constexpr std::array<float, 11> kPow10f = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

}  // namespace

std::optional<std::int32_t> parse_integer(std::string_view token) {
  const char* p = token.data();
  const char* last = p + token.size();
  bool negative = false;
  if (p != last && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p == last) return std::nullopt;
  std::int64_t value = 0;
  for (; p != last; ++p) {
    if (!is_digit(*p)) return std::nullopt;
    value = value * 10 + (*p - '0');
    if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(value);
}

namespace {

// Numbers outside the quick path of `parse_real_prefix` (long digit strings, exponents):
// kept out of line so that the quick path stays small.
[[gnu::noinline]] const char* parse_real_general(const char* p, const char* last, bool negative, float& value) {
  // Mantissa: digits [. digits], at least one digit in all.
  const char* mantissa = p;
  std::uint64_t digits_value = 0;
  int digit_count = 0;
  int fraction_digits = 0;
  bool exact = true;
  while (p != last && is_digit(*p)) {
    if (digit_count < 19) {
      digits_value = digits_value * 10 + static_cast<std::uint64_t>(*p - '0');
      if (digits_value != 0 || digit_count > 0) ++digit_count;
    } else {
      exact = false;
    }
    ++p;
  }
  const bool has_int_digits = p != mantissa;
  bool has_frac_digits = false;
  if (p != last && *p == '.') {
    ++p;
    const char* frac = p;
    while (p != last && is_digit(*p)) {
      if (digit_count < 19) {
        digits_value = digits_value * 10 + static_cast<std::uint64_t>(*p - '0');
        if (digits_value != 0 || digit_count > 0) ++digit_count;
        ++fraction_digits;
      } else {
        exact = false;
      }
      ++p;
    }
    has_frac_digits = p != frac;
  }
  if (!has_int_digits && !has_frac_digits) return nullptr;
  const char* mantissa_end = p;
  // Exponent: E or D in either case, optional sign, digits.
  bool has_exponent = false;
  if (p != last && (*p == 'e' || *p == 'E' || *p == 'd' || *p == 'D')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q == last || !is_digit(*q)) return nullptr;
    while (q != last && is_digit(*q)) ++q;
    has_exponent = true;
    p = q;
  }
  // Fastest path, the usual grid value: a significand of at most 2^24 and at most 10
  // decimals. Both operands are exact floats, so one division rounds correctly.
  if (!has_exponent && exact && digits_value <= (std::uint64_t{1} << 24) && fraction_digits <= 10) {
    // Most cells of a precipitation grid are dry: spare them the division.
    const float f = digits_value == 0
                        ? 0.0f
                        : static_cast<float>(digits_value) / kPow10f[static_cast<std::size_t>(fraction_digits)];
    value = negative ? -f : f;
    return p;
  }
  // Fast path: up to 15 significant digits and no exponent. The quotient of two exact
  // doubles is the correctly rounded double; rounding it on to float gives the correctly
  // rounded float unless the double landed exactly on a midpoint between two floats.
  if (!has_exponent && exact && digit_count <= 15 && fraction_digits <= 22) {
    const double d = static_cast<double>(digits_value) / kPow10[static_cast<std::size_t>(fraction_digits)];
    const float f = static_cast<float>(d);
    if (std::isfinite(f)) {
      const double back = static_cast<double>(f);
      const double up = static_cast<double>(std::nextafter(f, std::numeric_limits<float>::infinity()));
      const double down = static_cast<double>(std::nextafter(f, 0.0f));
      // Zero is exact (its "neighbour" toward zero is itself, which would send it down the slow path).
      if (d == 0 || (d != (back + up) / 2 && d != (back + down) / 2)) {
        value = negative ? -f : f;
        return p;
      }
    }
  }
  // General path: from_chars on a copy with the exponent letter as 'e'.
  std::array<char, 512> buf{};
  const auto len = static_cast<std::size_t>(p - mantissa);
  if (len >= buf.size()) {
    // Very long digit strings: keep them whole in a heap copy.
    std::string copy(mantissa, len);
    for (char& c : copy)
      if (c == 'd' || c == 'D') c = 'e';
    float f = 0;
    auto res = std::from_chars(copy.data(), copy.data() + copy.size(), f, std::chars_format::general);
    if (res.ec != std::errc{} || res.ptr != copy.data() + copy.size()) return nullptr;
    value = negative ? -f : f;
    return p;
  }
  std::memcpy(buf.data(), mantissa, len);
  if (has_exponent) buf[static_cast<std::size_t>(mantissa_end - mantissa)] = 'e';
  float f = 0;
  auto res = std::from_chars(buf.data(), buf.data() + len, f, std::chars_format::general);
  if (res.ec != std::errc{} || res.ptr != buf.data() + len) return nullptr;
  value = negative ? -f : f;
  return p;
}

}  // namespace

const char* parse_real_prefix(const char* first, const char* last, float& value) {
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  // Special values, as Fortran reads them.
  if (p != last && !is_digit(*p) && *p != '.') {
    if (equals_nocase(p, last, "nan")) {
      value = negative ? -std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::quiet_NaN();
      return p + 3;
    }
    if (equals_nocase(p, last, "infinity")) {
      value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
      return p + 8;
    }
    if (equals_nocase(p, last, "inf")) {
      value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
      return p + 3;
    }
    return nullptr;
  }
  // The usual grid value, such as 0.000 or 12.345: at most 7 digits before and 7 after the
  // point, no exponent. A significand of at most 2^24 and a power of ten of at most 10^7
  // are exact floats, so one division rounds correctly.
  {
    const char* q = p;
    std::uint64_t v = 0;
    const char* stop = q + std::min<std::ptrdiff_t>(last - q, 7);
    while (q != stop && is_digit(*q)) v = v * 10 + static_cast<std::uint64_t>(*q++ - '0');
    const std::ptrdiff_t int_len = q - p;
    std::ptrdiff_t frac_len = 0;
    if (q != last && *q == '.') {
      const char* frac = ++q;
      stop = q + std::min<std::ptrdiff_t>(last - q, 7);
      while (q != stop && is_digit(*q)) v = v * 10 + static_cast<std::uint64_t>(*q++ - '0');
      frac_len = q - frac;
    }
    const bool ends_here = q == last || !(is_digit(*q) || *q == 'e' || *q == 'E' || *q == 'd' || *q == 'D');
    if (int_len + frac_len > 0 && ends_here && v <= (std::uint64_t{1} << 24)) {
      const float f = v == 0 ? 0.0f : static_cast<float>(v) / kPow10f[static_cast<std::size_t>(frac_len)];
      value = negative ? -f : f;
      return q;
    }
  }
  return parse_real_general(p, last, negative, value);
}

std::optional<float> parse_real(std::string_view token) {
  float value = 0;
  const char* end = parse_real_prefix(token.data(), token.data() + token.size(), value);
  if (end == nullptr || end != token.data() + token.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_double(std::string_view token) {
  float checked = 0;
  const char* end = parse_real_prefix(token.data(), token.data() + token.size(), checked);
  if (end == nullptr || end != token.data() + token.size()) return std::nullopt;
  // The grammar is checked; from_chars reads it once the exponent letter is 'e' and a
  // leading '+' is gone.
  std::string text(token.substr(!token.empty() && token[0] == '+' ? 1 : 0));
  for (char& c : text)
    if (c == 'd' || c == 'D') c = 'e';
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace vrenk
