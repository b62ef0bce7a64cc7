// How the writer formats data values, seen in the rows of the files it writes: each layout's
// field, fields of asterisks where a value does not fit, exponent notation rounded right,
// the field of vrenk's outputs exactly as printf writes it, and rows wrapped after 9999
// values.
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

#include "r2c/r2c.hpp"
#include "r2c_files.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using r2c::Layout;

// The text of the rows of one frame of 1 row holding `values`: what the writer puts between
// the ":Frame" line and ":EndFrame"; and what it said did not fit.
struct RowText {
  std::string text;
  r2c::Overflow overflow;
};

RowText row_of(const std::vector<float>& values, Layout layout) {
  test::TempDir dir;
  r2c::Header header;
  header.xcount = static_cast<std::int32_t>(values.size());
  header.ycount = 1;
  auto writer = r2c::Writer::create((dir / "row.r2c").string(), header, layout);
  writer.write(FrameStamp{2018, 1, 1, 1}, values);
  RowText row{{}, writer.overflow()};
  writer.close();
  const std::string text = test::read_file(dir / "row.r2c");
  const std::size_t begin = text.find('\n', text.find(":Frame")) + 1;
  row.text = text.substr(begin, text.rfind(":EndFrame") - begin);
  return row;
}

std::string row_text(const std::vector<float>& values, Layout layout) { return row_of(values, layout).text; }

// What printf writes, or the field of '*' when that does not fit in 6 columns.
std::string printf_f6_2(float value) {
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%6.2f", static_cast<double>(value));
  if (n > 6 || !std::isfinite(value)) return "******";
  return text;
}

TEST(r2c_values, every_layout_writes_its_field) {
  struct Case {
    Layout layout;
    std::string row;  // the values 3.14159f and -2.5f
  };
  const Case cases[] = {
      {Layout::fixed(5, 0), "     3    -2\n"},  // -2.5 is a tie: to even
      {Layout::fixed(5, 1), "   3.1  -2.5\n"},
      {Layout::fixed(5, 2), "  3.14 -2.50\n"},
      {Layout::fixed(6, 3), "  3.142 -2.500\n"},
      {Layout::fixed(7, 4), "  3.1416 -2.5000\n"},
      {Layout::fixed(8, 5), "  3.14159 -2.50000\n"},
      {Layout::fixed(9, 6), "  3.141590 -2.500000\n"},
      {Layout::exponent(12, 6), " 0.314159E+01 -.250000E+01\n"},
      {Layout::exponent(10, 3), "  0.314E+01 -0.250E+01\n"},
      {Layout::fixed(6, 2), "   3.14  -2.50\n"},
      {Layout::fixed(10, 0), "          3         -2\n"},
      {Layout::fixed(8, 3), "    3.142   -2.500\n"},
      {Layout::fixed(8, 2), "     3.14    -2.50\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.layout.width() << " digits " << c.layout.digits());
    EXPECT_EQ(row_text({3.14159f, -2.5f}, c.layout), c.row);
  }
}

TEST(r2c_values, a_value_too_wide_or_not_finite_is_a_field_of_stars) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Layout layout;
    float value;
    std::string row;
  };
  const Case cases[] = {
      {Layout::fixed(5, 0), 123456.0f, " *****\n"},
      {Layout::fixed(5, 0), -9999.0f, " -9999\n"},
      {Layout::fixed(5, 2), 100.0f, " *****\n"},
      {Layout::fixed(6, 2), 1000.0f, " ******\n"},
      {Layout::fixed(6, 2), 999.996f, " ******\n"},
      {Layout::fixed(6, 2), -99.995f, " ******\n"},
      {Layout::fixed(6, 2), nan, " ******\n"},
      {Layout::fixed(6, 2), -inf, " ******\n"},
      {Layout::fixed(6, 2), 999.995f, " 999.99\n"},
      {Layout::fixed(10, 0), 1e10f, " **********\n"},
      {Layout::fixed(8, 2), nan, " ********\n"},
      {Layout::exponent(12, 6), inf, " ************\n"},
      {Layout::exponent(10, 3), nan, " **********\n"},
      {Layout::exponent(10, 3), -1.5e-30f, " -0.150E-29\n"},
      {Layout::exponent(12, 6), -3.4028235e38f, " -.340282E+39\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.layout.width() << " value " << c.value);
    EXPECT_EQ(row_text({c.value}, c.layout), c.row);
  }
}

TEST(r2c_values, exponent_notation_rounds_correctly) {
  struct Case {
    float value;
    int width, digits;
    std::string field;
  };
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
    EXPECT_EQ(row_text({c.value}, Layout::exponent(c.width, c.digits)), " " + c.field + "\n");
  }
}

// vrenk's outputs are all 6 columns with 2 decimals: the field must be printf's, on the
// edges and on a few hundred thousand values, also the ties at half a cent.
TEST(r2c_values, two_decimal_field_matches_printf) {
  const float denormal = std::numeric_limits<float>::denorm_min();
  std::vector<float> values = {0.0f,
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
  // Every eighth from -200 to 1200: a tie at two decimals for the odd eighths.
  for (int n = -1600; n <= 9600; ++n) values.push_back(static_cast<float>(n) / 8.0f);
  std::mt19937 random(20180217);
  std::uniform_int_distribution<std::uint32_t> any_bits;
  std::uniform_real_distribution<float> rain(-150.0f, 1100.0f);
  std::uniform_int_distribution<int> cents(-15000, 110000);
  for (int i = 0; i < 100000; ++i) {
    values.push_back(std::bit_cast<float>(any_bits(random)));
    values.push_back(rain(random));
    values.push_back(static_cast<float>(cents(random)) / 100.0f + 0.005f);  // near the half-cent ties
  }
  const std::string text = row_text(values, Layout::fixed(6, 2));
  std::size_t mismatches = 0;
  std::size_t at = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0 && i % 9999 == 0) ++at;  // the line break of a long row
    const std::string field = text.substr(at + 1, 6);
    at += 7;
    if (field != printf_f6_2(values[i]) && ++mismatches <= 10)
      ADD_FAILURE() << "value " << values[i] << " bits " << std::bit_cast<std::uint32_t>(values[i]) << ": '" << field
                    << "'";
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(row_text({0.125f, 2.675f, -0.0f, 999.99f, -99.99f}, Layout::fixed(6, 2)),
            "   0.12   2.67  -0.00 999.99 -99.99\n");
}

// Dry cells take a shortcut in the field of 6 columns: only +0.0 and positive values up to
// 0.005f (below half a hundredth) may take it; -0.0 and negative values that round to zero
// keep their sign, as printf writes them.
TEST(r2c_values, two_decimal_rows_keep_the_sign_of_zeros) {
  const float denormal = std::numeric_limits<float>::denorm_min();
  const float half_cent = 0.005f;  // 0.00499999989...
  EXPECT_EQ(
      row_text({0.0f, -0.0f, -0.001f, 0.004f, denormal, -denormal, 0.125f, half_cent, std::nextafter(half_cent, 1.0f)},
               Layout::fixed(6, 2)),
      "   0.00  -0.00  -0.00   0.00   0.00  -0.00   0.12   0.00   0.01\n");
}

TEST(r2c_values, a_row_wraps_after_9999_values) {
  struct Case {
    std::size_t count;
    std::vector<std::size_t> line_values;  // values on each line
  };
  const Case cases[] = {{1, {1}}, {9999, {9999}}, {10000, {9999, 1}}, {19998, {9999, 9999}}, {20000, {9999, 9999, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("count " + std::to_string(c.count));
    std::vector<float> values(c.count, 0.0f);
    for (std::size_t i = 0; i < c.count; i += 2) values[i] = 1.5f;
    const std::string text = row_text(values, Layout::fixed(6, 2));
    std::vector<std::size_t> lengths;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      ASSERT_NE(end, std::string::npos);
      lengths.push_back((end - at) / 7);
      EXPECT_EQ((end - at) % 7, 0u);
      at = end + 1;
    }
    EXPECT_EQ(lengths, c.line_values);
    EXPECT_EQ(text.substr(0, std::min<std::size_t>(text.size(), 15)), c.count == 1 ? "   1.50\n" : "   1.50   0.00 ");
  }
}

// Every field of asterisks in a row is counted, and the first is given by its value
// number, also past a line break after 9999 values and in other layouts.
TEST(r2c_values, a_row_tells_which_fields_did_not_fit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    std::string name;
    Layout layout;
    std::vector<float> values;
    std::int64_t count, first;
  };
  std::vector<float> long_row(10001, 1.0f);
  long_row[10000] = 1000.0f;
  const std::vector<Case> cases = {
      {"all fit", Layout::fixed(6, 2), {0.0f, 999.99f, -99.99f, 999.994f}, 0, 0},
      {"1000 and -100", Layout::fixed(6, 2), {1.0f, 1000.0f, -100.0f}, 2, 2},
      {"rounds up to 1000.00", Layout::fixed(6, 2), {999.996f, 1.0f}, 1, 1},
      {"not finite", Layout::fixed(6, 2), {1.0f, 2.0f, nan, -inf}, 2, 3},
      {"after the line break", Layout::fixed(6, 2), long_row, 1, 10001},
      {"other fixed layout", Layout::fixed(5, 0), {99999.0f, 100000.0f}, 1, 2},
      {"exponent layout", Layout::exponent(10, 3), {1.0e30f, nan}, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RowText row = row_of(c.values, c.layout);
    EXPECT_EQ(row.overflow.count, c.count);
    EXPECT_EQ(row.overflow.column, c.first);
    EXPECT_EQ(row.overflow.row, c.count > 0 ? 1 : 0);
    EXPECT_EQ(static_cast<std::int64_t>(std::count(row.text.begin(), row.text.end(), '*')), c.count * c.layout.width());
  }
}

}  // namespace
}  // namespace vrenk
