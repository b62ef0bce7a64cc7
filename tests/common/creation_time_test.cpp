/*
 * Checks that utc_time_of_epoch reads a text of whole seconds since 1970 as a broken-down UTC time
 * and refuses any other text.
 */
#include "common/creation_time.hpp"

#include <gtest/gtest.h>

namespace vrenk {
namespace {

TEST(utc_time_of_epoch, reads_whole_seconds_since_1970_as_utc) {
  struct Case {
    const char* text;
    int year, month, day, hour, minute, second;
  };
  // The cases cover the epoch itself, a leap day (951868799 is the last second of 29 February
  // 2000), leading zeros (00086400 is one day), and the last second of year 9999.
  const Case cases[] = {
      {"0", 1970, 1, 1, 0, 0, 0},
      {"1518876000", 2018, 2, 17, 14, 0, 0},
      {"951868799", 2000, 2, 29, 23, 59, 59},
      {"00086400", 1970, 1, 2, 0, 0, 0},
      {"253402300799", 9999, 12, 31, 23, 59, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto tm = utc_time_of_epoch(c.text);
    ASSERT_TRUE(tm.has_value());
    // std::tm counts years from 1900 and months from zero, hence the offsets.
    EXPECT_EQ(tm->tm_year + 1900, c.year);
    EXPECT_EQ(tm->tm_mon + 1, c.month);
    EXPECT_EQ(tm->tm_mday, c.day);
    EXPECT_EQ(tm->tm_hour, c.hour);
    EXPECT_EQ(tm->tm_min, c.minute);
    EXPECT_EQ(tm->tm_sec, c.second);
  }
}

TEST(utc_time_of_epoch, refuses_anything_but_digits_within_four_digit_years) {
  // 253402300800 is one second past the last accepted case, so the upper bound is the end of 9999;
  // signs, blanks, fractions, exponents and hex prefixes are refused as well.
  for (const char* text :
       {"", " 5", "5 ", "+5", "-1", "1.5", "15e8", "0x10", "abc", "253402300800", "99999999999999999999"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(utc_time_of_epoch(text).has_value());
  }
}

}  // namespace
}  // namespace vrenk
