#include "common/number_parse.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace vrenk {
namespace {

TEST(parse_integer, accepts_signs_and_digits_only) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
  };
  const Case cases[] = {
      {"2004", 2004},        {"+7", 7},   {"-12", -12},     {"007", 7},
      {"2147483647", 2147483647},          {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},        {"", std::nullopt}, {"+", std::nullopt},
      {"12.5", std::nullopt}, {"1e3", std::nullopt},        {"12a", std::nullopt},
      {" 12", std::nullopt},  {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parse_integer(c.text), c.expected);
  }
}

TEST(parse_real, accepts_fortran_number_forms) {
  struct Case {
    const char* text;
    float expected;
  };
  const Case cases[] = {
      {"12.5", 12.5f}, {".5", 0.5f},     {"5.", 5.0f},     {"+2.25", 2.25f}, {"-0.125", -0.125f},
      {"1e3", 1000.f}, {"1E-2", 0.01f},  {"2.5d2", 250.f}, {"2.5D+2", 250.f}, {"7", 7.f},
      {"0.000", 0.f},  {"12.345", 12.345f}, 
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto value = parse_real(c.text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, c.expected);
  }
  // More digits than the fast path takes: the general conversion, correctly rounded.
  EXPECT_EQ(*parse_real("1234567890123456789012"), std::strtof("1234567890123456789012", nullptr));
}

TEST(parse_real, rejects_what_is_not_a_number) {
  for (const char* text : {"", ".", "+", "-.", "abc", "1.2.3", "1e", "1e+", "12a", "1 2", "1,5", "e5", "1e99"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_real(text).has_value());
  }
}

TEST(parse_real, reads_nan_and_infinity) {
  EXPECT_TRUE(std::isnan(*parse_real("NaN")));
  EXPECT_TRUE(std::isinf(*parse_real("-Infinity")));
  EXPECT_TRUE(std::isinf(*parse_real("inf")));
}

// The fast decimal path must give the correctly rounded float, as strtof does.
TEST(parse_real, plain_decimals_round_like_strtof) {
  std::mt19937_64 random(42);
  for (int i = 0; i < 200000; ++i) {
    const auto digits = random() % 100000000000ULL;
    const int decimals = static_cast<int>(random() % 12);
    std::string text = std::to_string(digits);
    if (decimals > 0) {
      const auto d = static_cast<std::size_t>(decimals);
      if (text.size() <= d) text = std::string(d + 1 - text.size(), '0') + text;
      text = text.substr(0, text.size() - d) + "." + text.substr(text.size() - d);
    }
    const float expected = std::strtof(text.c_str(), nullptr);
    ASSERT_EQ(*parse_real(text), expected) << text;
  }
  // Values right at float midpoints, where double rounding would go wrong.
  EXPECT_EQ(*parse_real("16777217"), std::strtof("16777217", nullptr));
  EXPECT_EQ(*parse_real("16777217.000000001"), std::strtof("16777217.000000001", nullptr));
  EXPECT_EQ(*parse_real("0.100000001490116119384765625"), std::strtof("0.100000001490116119384765625", nullptr));
}

// The C library's reading of `text` (its Fortran exponent letter D read as E): the
// correctly rounded float, or nullopt where the value lies beyond the range of a float
// (overflow to infinity, underflow to zero), which parse_real refuses.
std::optional<float> strtof_reading(std::string text) {
  for (char& c : text)
    if (c == 'd' || c == 'D') c = 'e';
  errno = 0;
  const float value = std::strtof(text.c_str(), nullptr);
  if (errno == ERANGE && (value == 0.0f || std::isinf(value))) return std::nullopt;
  return value;
}

void expect_like_strtof(const std::string& text) {
  const std::optional<float> expected = strtof_reading(text);
  const std::optional<float> got = parse_real(text);
  ASSERT_EQ(got.has_value(), expected.has_value()) << text;
  if (expected) {
    ASSERT_EQ(std::bit_cast<std::uint32_t>(*got), std::bit_cast<std::uint32_t>(*expected))
        << text << ": got " << *got << ", strtof " << *expected;
  }
}

// Texts on which a quick conversion goes wrong if any of its guards is missing.
TEST(parse_real, hard_cases_round_like_strtof) {
  const char* const cases[] = {
      // 15 significant digits whose nearest double is exactly the midpoint between two
      // floats, the true value lying above it, then below it.
      "9.17578935623169", "0.00986095005646348", "0.746196061372757", "3.78918993473053",
      "4.33641505241394", "0.980366438627243", "0.0973069928586483", "0.0520207192748785",
      // Exact midpoints (ties to even) and their nearest neighbours, long decimals.
      "16777217", "16777219", "33554435", "16777217.000000001", "16777216.999999999999",
      "1.000000059604644775390625", "1.0000000596046447753906251", "1.0000000596046447753906249",
      // 16 to 20 significant digits.
      "1.000000059604644", "1.0000000596046448", "9.999999999999999999", "12345678901234567890",
      "4.336415052413940001", "0.09730699285864830000", "0.1000000014901161193847656", "1677721.70000000001",
      // Many decimals after leading zeros, no exponent.
      "0.00000000000000000000000123456", "0.0000000000000000000000000000000000000000000014",
      // Exponents in each letter, on short and long significands.
      "9.17578935623169e0", "917578935623169e-14", "1.000000059604644775390625E0", "1.6777217e7",
      "1.6777217D+07", "4.33641505241394d-3", "1e10", "1E-10", "123456789e3", "1.23456789e3",
      ".5e1", "5.e-1", "1e0000000000000000000001",
      // Subnormals, the smallest normal, and values that round to zero (refused).
      "1e-45", "1.401298464324817e-45", "7.1e-46", "7e-46", "1e-50", "1.1754942e-38", "1.17549435e-38",
      "2.2958874e-41", "-1.4e-45",
      // The largest finite values, the edge of overflow, and beyond it (refused).
      "3.4028235e38", "3.40282346638528859811704183484516925440e+38", "340282346638528859811704183484516925440",
      "3.402823567797336e38", "3.4028235677973366163753939545814256844e38", "3.4028236e38", "-3.4028235e38",
      "1e39",
  };
  for (const char* text : cases) expect_like_strtof(text);
  // Longer than any buffer of the conversion: 0.123 written with 600 zeros.
  expect_like_strtof("0." + std::string(600, '0') + "123e+600");
}

// Decimals at and around the midpoint between every pair of neighbouring floats drawn,
// over the whole range, with 15 to 20 significant digits, with and without an exponent.
TEST(parse_real, decimals_near_float_midpoints_round_like_strtof) {
  std::mt19937 random(20181217);
  std::uniform_int_distribution<std::uint32_t> finite_bits(1, 0x7f7ffffe);
  char text[64];
  for (int i = 0; i < 5000; ++i) {
    const float f = std::bit_cast<float>(finite_bits(random));
    const double midpoint = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, std::numeric_limits<float>::infinity()))) / 2;
    for (const double near : {midpoint, std::nextafter(midpoint, 0.0), std::nextafter(midpoint, 1e300)}) {
      for (const int digits : {15, 16, 17, 20}) {
        std::snprintf(text, sizeof text, "%.*g", digits, near);
        expect_like_strtof(text);
        std::snprintf(text, sizeof text, "%.*e", digits - 1, near);
        expect_like_strtof(text);
      }
    }
  }
}

TEST(parse_real_prefix, stops_at_the_end_of_the_number) {
  const std::string text = "12.5,3";
  float value = 0;
  const char* end = parse_real_prefix(text.data(), text.data() + text.size(), value);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end - text.data(), 4);
  EXPECT_EQ(value, 12.5f);
}

}  // namespace
}  // namespace vrenk
