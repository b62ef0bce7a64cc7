/*
 * Checks the fixed-width number writers and the free-format line builder. append_fixed and
 * append_int right-align a number in a given width and fill the whole width with stars when it
 * does not fit. fixed wraps append_fixed into a fresh string.
 */
#include "common/number_format.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "common/free_line.hpp"

namespace vrenk {
namespace {

std::string fixed(double value, int width, int decimals) {
  std::string out;
  append_fixed(out, value, width, decimals);
  return out;
}

TEST(append_fixed, right_aligns_and_rounds_like_printf) {
  EXPECT_EQ(fixed(0.0, 6, 2), "  0.00");
  EXPECT_EQ(fixed(1.25, 6, 2), "  1.25");
  EXPECT_EQ(fixed(12.5, 6, 2), " 12.50");
  EXPECT_EQ(fixed(-0.5, 6, 2), " -0.50");
  EXPECT_EQ(fixed(999.994, 6, 2), "999.99");
  // 1000.00 and -100.00 each need 7 characters, one more than width 6; NaN also gives stars.
  EXPECT_EQ(fixed(1000.0, 6, 2), "******");
  EXPECT_EQ(fixed(-100.0, 6, 2), "******");
  EXPECT_EQ(fixed(std::numeric_limits<double>::quiet_NaN(), 6, 2), "******");
  // The exact binary value decides: 0.125 is a tie (to even), 2.675f lies below 2.675.
  EXPECT_EQ(fixed(0.125, 6, 2), "  0.12");
  EXPECT_EQ(fixed(static_cast<double>(2.675f), 6, 2), "  2.67");
  char expected[32];
  // Each float is widened to double before snprintf formats it, so the expected text comes from
  // the exact binary value, as in the cases above.
  for (float v : {0.005f, 1.005f, 3.14159f, 123.455f, 0.015f}) {
    std::snprintf(expected, sizeof expected, "%8.3f", static_cast<double>(v));
    EXPECT_EQ(fixed(static_cast<double>(v), 8, 3), expected);
  }
}

TEST(append_int, right_aligns_and_stars_when_too_wide) {
  std::string out;
  append_int(out, 2018, 8);
  append_int(out, -3, 4);
  append_int(out, 123456, 5);
  EXPECT_EQ(out, "    2018  -3*****");
}

TEST(free_line, joins_items_with_one_blank) {
  // Items are joined with one blank after the text's own trailing blank. free_real writes a short
  // form, with an E exponent for large values.
  EXPECT_EQ(free_line("time= ", 672.0f, "/", 8784), "time=  672.0 / 8784");
  EXPECT_EQ(free_line("id = ", 1, "/", 3), "id =  1 / 3");
  EXPECT_EQ(free_real(0.25f), "0.25");
  EXPECT_EQ(free_real(1.5e20f), "1.5E+20");
}

}  // namespace
}  // namespace vrenk
