/*
 * Tests the line helpers: split_line separates a keyword from the rest of a line, and last_word
 * takes what follows the last slash. lower_case, tabs_to_blanks, is_number and parse_keyword_line
 * normalize keyword lines. The last test covers the free-format readers. Receivers start with
 * other text, so each case shows whether a call wrote them.
 */
#include "common/keyword_line.hpp"

#include <gtest/gtest.h>

#include "common/free_format.hpp"

namespace vrenk {
namespace {

TEST(split_line, cases) {
  struct Case {
    std::string line;
    int result;
    std::string keyword;
    std::string value;
  };
  // A quoted first word becomes the keyword without its quotes, and an unclosed quote turns into a
  // blank, so "\"abc def" gives " abc". The value keeps inner blanks and quotes but loses trailing
  // ones. The result counts the parts found.
  const Case cases[] = {
      {"  :year\t2004  ", 2, ":year", "2004"},
      {":noeventstofollow", 1, ":noeventstofollow", ""},
      {"\"two words\" more", 2, "two words", "more"},
      {"\"two words\"", 1, "two words", ""},
      {"\"abc def", 2, " abc", "def"},
      {"\"\" x", 2, "", "x"},
      {":a    b   c  ", 2, ":a", "b   c"},
      {":v \"q r\" s", 2, ":v", "\"q r\" s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string keyword = "old";
    std::string value = "old";
    EXPECT_EQ(split_line(c.line, keyword, value), c.result);
    EXPECT_EQ(keyword, c.keyword);
    EXPECT_EQ(value, c.value);
  }
}

TEST(split_line, blank_line_leaves_receivers) {
  std::string keyword = "k";
  std::string value = "v";
  EXPECT_EQ(split_line(" \t  \t", keyword, value), 0);
  EXPECT_EQ(keyword, "k");
  EXPECT_EQ(value, "v");
}

TEST(split_line, works_on_the_first_32768_characters) {
  // The line is 40000 characters long: ":k " plus 32765 'a's fills exactly the first 32768, and
  // the 'b's lie beyond. With limits of 128 and 40000 the value still holds only the 'a's, so the
  // split never looks past 32768 characters. With the default limits the value is cut to 4096.
  std::string line = ":k " + std::string(32768 - 3, 'a') + std::string(7232, 'b');
  std::string keyword;
  std::string value;
  EXPECT_EQ(split_line(line, keyword, value, 128, 40000), 2);
  EXPECT_EQ(value, std::string(32768 - 3, 'a'));
  EXPECT_EQ(split_line(line, keyword, value), 2);
  EXPECT_EQ(value.size(), 4096u);  // cut to the value receiver
}

TEST(last_word, cases) {
  std::string word = "old";
  EXPECT_EQ(last_word("dir/sub/file.shd", word), 1);
  EXPECT_EQ(word, "file.shd");
  // Only '/' separates words, so a backslash path comes back whole.
  EXPECT_EQ(last_word("dir\\sub\\file.shd", word), 1);
  EXPECT_EQ(word, "dir\\sub\\file.shd");
  word = "kept";
  // With no word after the last slash the result is 0 and the receiver keeps its text.
  EXPECT_EQ(last_word("/", word), 0);
  EXPECT_EQ(word, "kept");
}

TEST(lower_case_tabs_and_is_number, cases) {
  std::string text = ":SnwFlg";
  EXPECT_TRUE(lower_case(text));
  EXPECT_EQ(text, ":snwflg");
  // lower_case reports whether it changed anything, so a second call on lower-case text returns
  // false.
  EXPECT_FALSE(lower_case(text));
  std::string tabs = "a\tb\t";
  EXPECT_TRUE(tabs_to_blanks(tabs));
  EXPECT_EQ(tabs, "a b ");
  EXPECT_TRUE(is_number("12.5"));
  // is_number accepts blanks alone and a lone point, but not an exponent or a blank between
  // digits.
  EXPECT_TRUE(is_number("   "));
  EXPECT_TRUE(is_number("."));
  EXPECT_FALSE(is_number("1e5"));
  EXPECT_FALSE(is_number("1 5"));
}

TEST(parse_keyword_line, keyword_lines_and_others) {
  KeywordLine parsed;
  std::string line = "\t:YEAR  2004 extra";
  // parse_keyword_line trims the line in place, stores the keyword lower-cased with its length,
  // and takes the rest after the blanks as the value. A line starting with '#', or a blank line,
  // gives false.
  ASSERT_TRUE(parse_keyword_line(line, parsed));
  EXPECT_EQ(line, ":YEAR  2004 extra");
  EXPECT_EQ(parsed.keyword, ":year");
  EXPECT_EQ(parsed.keyword_length, 5u);
  EXPECT_EQ(parsed.value, "2004 extra");
  std::string comment = "  # :year 2004";
  EXPECT_FALSE(parse_keyword_line(comment, parsed));
  std::string blank = " \t ";
  EXPECT_FALSE(parse_keyword_line(blank, parsed));
}

TEST(free_format, numbers_end_at_comma_or_slash_and_texts_are_cut) {
  // Free-format reads stop at a comma or a slash. read_text also cuts to the given width, while
  // read_file_name keeps slashes and stops only at a comma.
  EXPECT_EQ(read_integer("2004,"), 2004);
  EXPECT_EQ(read_integer("7/"), 7);
  EXPECT_FALSE(read_integer("abc").has_value());
  EXPECT_FALSE(read_integer("12.5").has_value());
  EXPECT_EQ(read_real("1.5D0,"), 1.5f);
  EXPECT_EQ(read_text("y", 1), "y");
  EXPECT_EQ(read_text("yes", 1), "y");
  EXPECT_EQ(read_text("LatLong,x", 10), "LatLong");
  EXPECT_EQ(read_text("dir/name", 60), "dir");
  EXPECT_EQ(read_file_name("radcl/hourly.r2c", 256), "radcl/hourly.r2c");
  EXPECT_EQ(read_file_name("a,b", 256), "a");
}

}  // namespace
}  // namespace vrenk
