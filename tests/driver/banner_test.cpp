/*
 * Checks the startup banner's fixed shape: 55-character lines framed by asterisks, all-asterisk
 * first and last lines, a set version line, and rows 2 to 10 drawing the five letters in their own
 * blocks.
 */
#include "driver/banner.hpp"

#include <gtest/gtest.h>

namespace vrenk {
namespace {

TEST(banner, eighteen_lines_of_55_characters_framed_by_asterisks) {
  const auto& lines = banner_lines();
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), 55u) << line;
    EXPECT_EQ(line.front(), '*');
    EXPECT_EQ(line.back(), '*');
  }
  EXPECT_EQ(lines[0], std::string(55, '*'));
  EXPECT_EQ(lines[17], std::string(55, '*'));
  EXPECT_EQ(lines[13], "*             Version  1   Feb. 17, 2018              *");
  // Rows 3 to 11 draw V, R, E, N, K each with its own letter.
  const std::string letters = "VRENK";
  for (std::size_t row = 2; row <= 10; ++row) {
    // Columns 1 to 53, everything inside the frame.
    for (char c : lines[row].substr(1, 53)) EXPECT_TRUE(c == ' ' || letters.find(c) != std::string::npos);
    // Letter k fills 9 columns from 1 + 11k, with 2-column gaps between blocks. For example K (k =
    // 4) covers columns 45 to 53.
    for (std::size_t k = 0; k < 5; ++k)
      for (char c : lines[row].substr(1 + 11 * k, 9)) EXPECT_TRUE(c == ' ' || c == letters[k]);
  }
}

}  // namespace
}  // namespace vrenk
