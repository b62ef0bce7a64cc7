#include "r2c/detail/value_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/number_format.hpp"

namespace vrenk::r2c::detail {

namespace {

constexpr char digit(std::uint32_t d) { return static_cast<char>('0' + d); }

// "00", "01", ..., "99": two digits at a time.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (std::uint32_t n = 0; n < 100; ++n) {
    pairs[2 * n] = digit(n / 10);
    pairs[2 * n + 1] = digit(n % 10);
  }
  return pairs;
}();

// The field of 6 columns with 2 decimals. v * 100 is exact in a double for every 32-bit v (24 + 7 bits), so
// rounding it to an integer, ties to even, is exactly how printf rounds the decimal
// expansion of v to two decimals.
inline void f6_2(float value, char* field) {
  // Most values are rain that fits: positive (not -0.0) and up to 999.995, which rounds to
  // 999.99. Rounded to an integer as nearbyint does (ties to even, in the default rounding
  // mode) by the addition of 1.5 x 2^52, after which the double's low bits hold the integer:
  // a third of the instructions of the general path.
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (bits < 0x80000000u && value <= 999.995f) {
    const double shifted = static_cast<double>(value) * 100.0 + 6755399441055744.0;
    std::uint64_t shifted_bits;
    std::memcpy(&shifted_bits, &shifted, sizeof shifted_bits);
    const auto n = static_cast<std::uint32_t>(shifted_bits & 0xFFFFFFFFu);  // 0 to 99999
    const std::uint32_t whole = n / 100;
    std::memcpy(field + 4, digit_pairs.data() + 2 * (n - 100 * whole), 2);
    field[3] = '.';
    if (whole < 10) {
      field[0] = ' ';
      field[1] = ' ';
      field[2] = digit(whole);
    } else {
      field[0] = whole >= 100 ? digit(whole / 100) : ' ';
      std::memcpy(field + 1, digit_pairs.data() + 2 * (whole % 100), 2);
    }
    return;
  }
  if (!std::isfinite(value)) {
    std::memset(field, '*', 6);
    return;
  }
  const bool negative = std::signbit(value);
  const double scaled = std::nearbyint(static_cast<double>(value) * 100.0);
  const double magnitude = negative ? -scaled : scaled;
  // "999.99" and "-99.99" are the widest values that fit in 6 columns.
  if (magnitude > (negative ? 9999.0 : 99999.0)) {
    std::memset(field, '*', 6);
    return;
  }
  auto n = static_cast<std::uint32_t>(magnitude);
  field[5] = digit(n % 10);
  n /= 10;
  field[4] = digit(n % 10);
  n /= 10;
  field[3] = '.';
  int pos = 2;
  do {
    field[pos--] = digit(n % 10);
    n /= 10;
  } while (n != 0);
  if (negative) field[pos--] = '-';  // also for -0.0 and values rounding to zero, as printf
  while (pos >= 0) field[pos--] = ' ';
}

// A field that did not fit is all asterisks, and no field that fits begins with one: its
// first character tells, without a second look at the value.
inline void note_field(const char* field, std::size_t index, RowOverflow& overflow) {
  if (*field != '*') return;
  if (overflow.count++ == 0) overflow.first = index + 1;
}

std::size_t row_f6_2(const float* values, std::size_t count, char* out, RowOverflow& overflow) {
  static constexpr char zero_cell[8] = "   0.00";
  // The bits of 0.005f (0.00499999989...), the largest real that rounds to 0.00: positive
  // reals compare as their bits do, and those up to it are written as 0.00.
  constexpr std::uint32_t half_cent_bits = 0x3BA3D70Au;
  char* p = out;
  std::size_t on_line = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (on_line == values_per_line) {
      *p++ = '\n';
      on_line = 0;
    }
    std::uint32_t bits;
    std::memcpy(&bits, &values[i], sizeof bits);
    if (bits <= half_cent_bits) {  // most cells of a precipitation frame are dry
      std::memcpy(p, zero_cell, 7);
    } else {
      p[0] = ' ';
      f6_2(values[i], p + 1);
      note_field(p + 1, i, overflow);
    }
    p += 7;
    ++on_line;
  }
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

}  // namespace

std::size_t row_text_size(const Layout& layout, std::size_t count) {
  return count * static_cast<std::size_t>(layout.width() + 1) + count / values_per_line + 1;
}

std::size_t row_text_length(const Layout& layout, std::size_t count) {
  return count * static_cast<std::size_t>(layout.width() + 1) + (count > 0 ? (count - 1) / values_per_line : 0) + 1;
}

void format_f6_2(float value, char* field) { f6_2(value, field); }

void format_exponent(float value, int width, int digits, char* field) {
  const auto w = static_cast<std::size_t>(width);
  if (!std::isfinite(value) || digits < 1) {
    std::memset(field, '*', w);
    return;
  }
  // d.ddddde+xx with `digits` significant digits, correctly rounded, then moved to 0.d form.
  std::array<char, 64> sci{};
  const auto res = std::to_chars(sci.data(), sci.data() + sci.size(), static_cast<double>(value),
                                 std::chars_format::scientific, digits - 1);
  const char* s = sci.data();
  const bool negative = *s == '-';
  if (negative) ++s;
  std::array<char, 48> mantissa{};
  std::size_t m = 0;
  for (; s < res.ptr && *s != 'e'; ++s)
    if (*s != '.' && m < mantissa.size()) mantissa[m++] = *s;
  int exponent = 0;
  if (s < res.ptr) std::from_chars(s + (s[1] == '+' ? 2 : 1), res.ptr, exponent);
  if (value != 0.0f) ++exponent;

  std::array<char, 72> text{};
  std::size_t n = 0;
  if (negative) text[n++] = '-';
  text[n++] = '0';
  text[n++] = '.';
  for (std::size_t i = 0; i < m; ++i) text[n++] = mantissa[i];
  text[n++] = 'E';
  text[n++] = exponent < 0 ? '-' : '+';
  const auto e = static_cast<std::uint32_t>(exponent < 0 ? -exponent : exponent);
  if (e >= 100) text[n++] = digit(e / 100);
  text[n++] = digit(e / 10 % 10);
  text[n++] = digit(e % 10);

  const char* begin = text.data();
  if (n > w && negative) {  // -.dddE+xx: the leading zero is optional
    text[1] = '-';
    ++begin;
    --n;
  }
  if (n > w) {
    std::memset(field, '*', w);
    return;
  }
  std::memset(field, ' ', w - n);
  std::memcpy(field + (w - n), begin, n);
}

void format_value(float value, const Layout& layout, char* field) {
  if (layout.notation() == Layout::Notation::exponent) {
    format_exponent(value, layout.width(), layout.digits(), field);
  } else if (layout.width() == 6 && layout.digits() == 2) {
    f6_2(value, field);
  } else {
    format_fixed(field, static_cast<double>(value), layout.width(), layout.digits());
  }
}

std::size_t format_row(const float* values, std::size_t count, const Layout& layout, char* out) {
  RowOverflow ignored;
  return format_row(values, count, layout, out, ignored);
}

std::size_t format_row(const float* values, std::size_t count, const Layout& layout, char* out, RowOverflow& overflow) {
  if (layout.notation() == Layout::Notation::fixed && layout.width() == 6 && layout.digits() == 2)
    return row_f6_2(values, count, out, overflow);
  const auto width = static_cast<std::size_t>(layout.width());
  char* p = out;
  std::size_t on_line = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (on_line == values_per_line) {
      *p++ = '\n';
      on_line = 0;
    }
    *p++ = ' ';
    format_value(values[i], layout, p);
    note_field(p, i, overflow);
    p += width;
    ++on_line;
  }
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

}  // namespace vrenk::r2c::detail
