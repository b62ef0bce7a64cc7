// The run frame: banners, disclaimer and exit status, on the built program.
#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace vrenk {
namespace {

TEST(run_frame, stops_after_the_banner_without_debug_directory) {
  test::TempDir dir;
  const auto result = test::run_program(dir.path());
  EXPECT_EQ(result.exit_status, 1);
  const auto lines = test::split_lines(result.console);
  ASSERT_GE(lines.size(), 22u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], std::string(55, '*'));
  EXPECT_EQ(lines[18], std::string(55, '*'));
  EXPECT_EQ(lines[19], "");
  EXPECT_EQ(lines[20], "Unable to create the file debug/vrenk_debug.txt - No such file or directory");
  EXPECT_EQ(lines.back(), "Program aborted in vrenk: a debug file cannot be opened");
}

}  // namespace
}  // namespace vrenk
