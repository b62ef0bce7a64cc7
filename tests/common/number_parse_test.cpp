#include "common/number_parse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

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
