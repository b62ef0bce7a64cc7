#include "common/output_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/test_support.hpp"

namespace vrenk {
namespace {

// Regression: an empty view without an address (the blank name line of an event list,
// echoed to the debug log) reached memcpy with a null source.
TEST(output_file, empty_texts_between_lines_write_nothing) {
  struct Case {
    const char* name;
    std::string_view text;
  };
  const std::string empty_string;
  const Case cases[] = {
      {"default view", std::string_view{}},
      {"empty literal", ""},
      {"empty string", empty_string},
      {"cut to nothing", std::string_view("abc").substr(3)},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputFile file;
    int error_code = 0;
    ASSERT_TRUE(file.open((dir / "out.txt").string(), error_code));
    file.write("a");
    file.write(c.text);
    file.line(c.text);
    file.write("b");
    file.close();
    EXPECT_EQ(test::read_file(dir / "out.txt"), "a\nb");
  }
}

}  // namespace
}  // namespace vrenk
