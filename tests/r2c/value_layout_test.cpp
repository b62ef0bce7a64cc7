/*
 * Tests the value formatting routines directly, with no writer and no file. value_layout maps a
 * format number to a layout, row_text_size sizes the buffer, format_row fills it and returns the
 * length written, and format_f6_2 and format_exponent each write a single field. Every field is
 * held against printf's "%6.2f", or against a field of asterisks, on edge values and on some
 * hundred thousand generated ones, both alone and inside rows. Rows are also checked for their
 * break after 9999 values and for what they report about fields that did not fit.
 */
#include "r2c/value_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace vrenk {
namespace {

// The '?' fill makes any byte that format_row leaves unwritten show up in the comparison; the
// string is sized by row_text_size, then cut to the length format_row returns.
std::string row_text(const std::vector<float>& values, std::int32_t format_no) {
  const ValueLayout layout = value_layout(format_no);
  std::string out(row_text_size(layout, values.size()), '?');
  out.resize(format_row(values.data(), values.size(), layout, out.data()));
  return out;
}

// format_f6_2 writes exactly six characters, with no leading blank and no new line as a row field
// has; the '?' fill exposes any column it skips.
std::string f6_2(float value) {
  std::string field(6, '?');
  format_f6_2(value, field.data());
  return field;
}

// What printf writes, or the field of '*' when that does not fit in 6 columns.
std::string printf_f6_2(float value) {
  // snprintf returns the length it needed, so 1000.0 gives "1000.00", 7 characters, and n > 6 maps
  // it to stars; non-finite values are starred here as well, instead of taking printf's padded nan
  // or inf.
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%6.2f", static_cast<double>(value));
  if (n > 6 || !std::isfinite(value)) return "******";
  return text;
}

TEST(r2c_writer_values, every_layout_code_writes_its_field) {
  struct Case {
    std::int32_t format_no;
    std::string row;  // the values 3.14159f and -2.5f
  };
  // Each row field is a blank, then the value right-justified in the layout's width, and each row
  // ends in a new line. At code 7 (width 12), -2.5 drops its leading zero to make room for the
  // sign, giving -.250000E+01. Format numbers -1 and 13 give the same row as 7.
  const Case cases[] = {
      {0, "     3    -2\n"},  // -2.5 is a tie: to even
      {1, "   3.1  -2.5\n"},
      {2, "  3.14 -2.50\n"},
      {3, "  3.142 -2.500\n"},
      {4, "  3.1416 -2.5000\n"},
      {5, "  3.14159 -2.50000\n"},
      {6, "  3.141590 -2.500000\n"},
      {7, " 0.314159E+01 -.250000E+01\n"},
      {8, "  0.314E+01 -0.250E+01\n"},
      {9, "   3.14  -2.50\n"},
      {10, "          3         -2\n"},
      {11, "    3.142   -2.500\n"},
      {12, "     3.14    -2.50\n"},
      {-1, " 0.314159E+01 -.250000E+01\n"},
      {13, " 0.314159E+01 -.250000E+01\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("format_no " + std::to_string(c.format_no));
    EXPECT_EQ(row_text({3.14159f, -2.5f}, c.format_no), c.row);
  }
}

TEST(r2c_writer_values, a_value_too_wide_or_not_finite_is_a_field_of_stars) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::int32_t format_no;
    float value;
    std::string row;
  };
  // At code 9, 999.996f rounds to 1000.00, which is seven characters and so is starred, while
  // 999.995f comes out as 999.99 and fits.
  const Case cases[] = {
      {0, 123456.0f, " *****\n"},   {0, -9999.0f, " -9999\n"},       {2, 100.0f, " *****\n"},
      {9, 1000.0f, " ******\n"},    {9, 999.996f, " ******\n"},      {9, -99.995f, " ******\n"},
      {9, nan, " ******\n"},        {9, -inf, " ******\n"},          {9, 999.995f, " 999.99\n"},
      {10, 1e10f, " **********\n"}, {12, nan, " ********\n"},        {7, inf, " ************\n"},
      {8, nan, " **********\n"},    {8, -1.5e-30f, " -0.150E-29\n"}, {7, -3.4028235e38f, " -.340282E+39\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("format_no " + std::to_string(c.format_no) + " value " + std::to_string(c.value));
    EXPECT_EQ(row_text({c.value}, c.format_no), c.row);
  }
}

TEST(r2c_writer_values, exponent_notation_rounds_correctly) {
  struct Case {
    float value;
    int width, digits;
    std::string field;
  };
  // This calls format_exponent with a width and digits instead of a format number, so it reaches
  // widths that no code uses. At width 9, -1234.5 drops its leading zero to fit; at width 8 even
  // that is too wide. At width 10, 0.00123456 is padded with one blank.
  const Case cases[] = {
      {0.0f, 12, 6, "0.000000E+00"},      {-0.0f, 12, 6, "-.000000E+00"},
      {1.0f, 12, 6, "0.100000E+01"},      {999999.5f, 12, 6, "0.100000E+07"},  // a tie that carries into the exponent
      {999998.5f, 12, 6, "0.999998E+06"},                                      // a tie that stays (to even)
      {1e-45f, 12, 6, "0.140130E-44"},                                         // the smallest denormal
      {0.00123456f, 10, 3, " 0.123E-02"}, {-1234.5f, 10, 3, "-0.123E+04"},
      {-1234.5f, 9, 3, "-.123E+04"},      {-1234.5f, 8, 3, "********"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    std::string field(static_cast<std::size_t>(c.width), '?');
    format_exponent(c.value, c.width, c.digits, field.data());
    EXPECT_EQ(field, c.field);
  }
}

TEST(r2c_writer_values, two_decimal_field_matches_printf_on_edges) {
  const float denormal = std::numeric_limits<float>::denorm_min();
  const float edges[] = {0.0f,
                         -0.0f,
                         0.125f,
                         0.375f,
                         -0.125f,
                         2.675f,
                         -0.005f,
                         0.005f,
                         0.004999f,
                         999.99f,
                         999.994f,
                         999.995f,
                         1000.0f,
                         -99.99f,
                         -99.994f,
                         -99.995f,
                         -100.0f,
                         1.25f,
                         12.5f,
                         -0.001f,
                         denormal,
                         -denormal,
                         1e-10f,
                         3.4028235e38f,
                         -3.4028235e38f,
                         std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  // The edges are signed zeros, ties at the third decimal, the bounds of the 6-column field,
  // denormals, the largest floats, NaN and both infinities.
  for (float v : edges) {
    SCOPED_TRACE(std::to_string(v));
    EXPECT_EQ(f6_2(v), printf_f6_2(v));
  }
  // These pin printf's own rounding: 0.125 is an exact tie and goes to the even 0.12, while 2.675f
  // lies below 2.675 and so rounds down.
  EXPECT_EQ(f6_2(0.125f), "  0.12");
  EXPECT_EQ(f6_2(2.675f), "  2.67");
  EXPECT_EQ(f6_2(-0.0f), " -0.00");
  EXPECT_EQ(f6_2(999.99f), "999.99");
  EXPECT_EQ(f6_2(-99.99f), "-99.99");
}

TEST(r2c_writer_values, two_decimal_field_matches_printf_on_many_values) {
  std::size_t mismatches = 0;
  std::vector<float> checked;
  // Every mismatch is counted, but only the first ten are reported, so a broken formatter does not
  // flood the log; each value is also kept for the row pass below.
  auto check = [&](float v) {
    if (f6_2(v) != printf_f6_2(v) && ++mismatches <= 10)
      ADD_FAILURE() << "value " << v << " bits " << std::bit_cast<std::uint32_t>(v);
    checked.push_back(v);
  };
  // Every eighth from -200 to 1200: a tie at two decimals for the odd eighths.
  for (int n = -1600; n <= 9600; ++n) check(static_cast<float>(n) / 8.0f);
  std::mt19937 random(20180217);
  std::uniform_int_distribution<std::uint32_t> any_bits;
  std::uniform_real_distribution<float> rain(-150.0f, 1100.0f);
  std::uniform_int_distribution<int> cents(-15000, 110000);
  // Each round adds three values: any bit pattern (NaN, infinities and denormals included), a
  // value in the rain range, and a whole cent plus 0.005, near a rounding boundary. The fixed seed
  // keeps all 300000 the same on every run.
  for (int i = 0; i < 100000; ++i) {
    check(std::bit_cast<float>(any_bits(random)));
    check(rain(random));
    check(static_cast<float>(cents(random)) / 100.0f + 0.005f);  // near the half-cent ties
  }
  EXPECT_EQ(mismatches, 0u);
  // The same values in rows, which take shortcuts of their own.
  for (std::size_t first = 0; first < checked.size(); first += 1000) {
    const std::vector<float> row(checked.begin() + static_cast<std::ptrdiff_t>(first),
                                 checked.begin() + static_cast<std::ptrdiff_t>(std::min(first + 1000, checked.size())));
    std::string expected;
    for (const float v : row) {
      expected += ' ';
      expected += printf_f6_2(v);
    }
    // ASSERT stops at the first row that differs, so one fault is not repeated for every later
    // row.
    ASSERT_EQ(row_text(row, 9), expected + "\n") << "row from value " << first;
  }
}

// A row of code 9 takes a shortcut for dry cells: only +0.0 and positive values up to
// 0.005f (below half a hundredth) may take it; -0.0 and negative values that round to zero
// keep their sign, as printf writes them.
TEST(r2c_writer_values, two_decimal_row_keeps_the_sign_of_zeros) {
  const float denormal = std::numeric_limits<float>::denorm_min();
  const float half_cent = 0.005f;  // 0.00499999989...
  // -0.001 and -denormal round to zero but keep the minus sign. 0.005f lies just below half a
  // hundredth, so it gives 0.00, while the next float above it gives 0.01.
  EXPECT_EQ(
      row_text({0.0f, -0.0f, -0.001f, 0.004f, denormal, -denormal, 0.125f, half_cent, std::nextafter(half_cent, 1.0f)},
               9),
      "   0.00  -0.00  -0.00   0.00   0.00  -0.00   0.12   0.00   0.01\n");
}

TEST(r2c_writer_values, a_row_wraps_after_9999_values) {
  struct Case {
    std::size_t count;
    std::vector<std::size_t> line_values;  // values on each line
  };
  // Zero values still yield a single new line, counted as one line holding 0 values.
  const Case cases[] = {
      {0, {0}}, {1, {1}}, {9999, {9999}}, {10000, {9999, 1}}, {19998, {9999, 9999}}, {20000, {9999, 9999, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    std::vector<float> values(c.count, 0.0f);
    for (std::size_t i = 0; i < c.count; i += 2) values[i] = 1.5f;
    const std::string text = row_text(values, 9);
    std::vector<std::size_t> lengths;
    // Every field takes 7 characters (a blank and 6 columns), so a line's length divided by 7 is
    // its value count and must leave no remainder. For example, 10000 values give a line of 69993
    // characters, then a line of 7.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      ASSERT_NE(end, std::string::npos);
      lengths.push_back((end - at) / 7);
      EXPECT_EQ((end - at) % 7, 0u);
      at = end + 1;
    }
    EXPECT_EQ(lengths, c.line_values);
    // Alternating 1.5 and 0 shows that the first fields come out in order and that a zero is not
    // skipped.
    EXPECT_EQ(text.substr(0, std::min<std::size_t>(text.size(), 15)), c.count == 0   ? "\n"
                                                                      : c.count == 1 ? "   1.50\n"
                                                                                     : "   1.50   0.00 ");
  }
}

// Every field of asterisks in a row is counted, and the first is given by its value
// number, also past a line break after 9999 values and in the layouts of other codes.
TEST(r2c_writer_values, a_row_tells_which_fields_did_not_fit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string name;
    std::int32_t format_no;
    std::vector<float> values;
    std::size_t count, first;
  };
  // Index 10000 is the 10001st value, which sits on the second line; first counts values from 1,
  // straight across the break.
  std::vector<float> long_row(10001, 1.0f);
  long_row[10000] = 1000.0f;
  const std::vector<Case> cases = {
      {"all fit", 9, {0.0f, 999.99f, -99.99f, 999.994f}, 0, 0},
      {"1000 and -100", 9, {1.0f, 1000.0f, -100.0f}, 2, 2},
      {"rounds up to 1000.00", 9, {999.996f, 1.0f}, 1, 1},
      {"not finite", 9, {1.0f, 2.0f, nan, -inf}, 2, 3},
      {"after the line break", 9, long_row, 1, 10001},
      {"other fixed layout", 0, {99999.0f, 100000.0f}, 1, 2},
      {"exponent layout", 8, {1.0e30f, nan}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ValueLayout layout = value_layout(c.format_no);
    std::string out(row_text_size(layout, c.values.size()), '?');
    RowOverflow overflow;
    // With this overload format_row also reports the fields it starred: their count and the
    // 1-based position of the first, both 0 when all fit.
    out.resize(format_row(c.values.data(), c.values.size(), layout, out.data(), overflow));
    EXPECT_EQ(overflow.count, c.count);
    EXPECT_EQ(overflow.first, c.first);
    // Each starred field is a full width of asterisks, so the star total is count times width; for
    // example, code 9 with 1000 and -100 gives 12 stars.
    EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '*')),
              c.count * static_cast<std::size_t>(layout.width));
  }
}

}  // namespace
}  // namespace vrenk
