/*
 * Checks how a fill line in an r2c header is read. is_fill_method decides which texts name a
 * method. output_fill looks through the header's kept keywords for :FillDry and sorts what it
 * finds into none, named, unknown or repeated.
 */
#include "project/output_fill.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrenk::project {
namespace {

TEST(output_fill, methods_a_fill_line_can_name) {
  struct Case {
    const char* text;
    bool method;
  };
  // Names match exactly, letter case and all, with no blanks around them; "neighbours" may take
  // ':' and an unsigned number with digits on both sides of any point and nothing after it.
  const Case cases[] = {
      {"none", true},           {"uniform", true},
      {"neighbours", true},     {"neighbours:3", true},
      {"neighbours:1.5", true}, {"neighbours:50", true},
      {"neighbours:", false},   {"neighbours:1.", false},
      {"neighbours:.5", false}, {"neighbours:-3", false},
      {"neighbours:3x", false}, {"neighbors", false},
      {"Uniform", false},       {"", false},
      {"uniform ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_fill_method(c.text), c.method) << '"' << c.text << '"';
}

TEST(output_fill, the_fill_line_of_a_header) {
  struct Case {
    const char* name;
    std::vector<r2c::Keyword> keywords;
    OutputFill::kind code;
    std::string method;
  };
  // The keyword matches in any letter case but only as a whole word. An unknown first value is
  // reported even if a valid one follows, while a valid first value and a second line give
  // repeated with the second line's text.
  const Case cases[] = {
      {"no line", {{":Other", "x"}}, OutputFill::kind::none, ""},
      {"none named", {{":FillDry", "none"}}, OutputFill::kind::none, "none"},
      {"a method", {{":Other", "x"}, {":FillDry", "neighbours:3"}}, OutputFill::kind::named, "neighbours:3"},
      {"in any case", {{":FILLDRY", "uniform"}}, OutputFill::kind::named, "uniform"},
      {"unknown", {{":FillDry", "neighbors"}}, OutputFill::kind::unknown, "neighbors"},
      {"unknown first", {{":FillDry", "x"}, {":FillDry", "uniform"}}, OutputFill::kind::unknown, "x"},
      {"repeated", {{":FillDry", "uniform"}, {":filldry", "x"}}, OutputFill::kind::repeated, "x"},
      {"a longer keyword", {{":FillDryMethod", "uniform"}}, OutputFill::kind::none, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r2c::Header header;
    header.keywords = c.keywords;
    const OutputFill fill = output_fill(header);
    EXPECT_EQ(fill.code, c.code);
    EXPECT_EQ(fill.method, c.method);
    // filled() holds only for a named method, so an explicit "none" fills nothing.
    EXPECT_EQ(fill.filled(), c.code == OutputFill::kind::named);
  }
}

}  // namespace
}  // namespace vrenk::project
