// Keyword-line utilities and number conversions on arbitrary text. Besides the sanitizers'
// checks, the results must keep the shapes that every reader relies on, and every number
// that is accepted must be the correctly rounded value the C library gives.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/number_parse.hpp"
#include "common/free_format.hpp"
#include "common/keyword_line.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace vrenk;

bool has_any(std::string_view text, std::string_view chars) { return text.find_first_of(chars) != std::string_view::npos; }
bool has_trailing_blank(std::string_view text) { return !text.empty() && text.back() == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal grammar of the input files: [sign] (digits [. [digits]] | . digits) [(E|D) [sign] digits].
bool is_decimal(std::string_view t) {
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == t.size();
}

// The C library's reading of a token: the value and whether it was in range.
struct Reference {
  float value = 0;
  bool whole = false;
  bool in_range = false;
};
Reference reference_real(std::string_view token) {
  std::string copy(token);
  for (char& c : copy)
    if (c == 'd' || c == 'D') c = 'e';  // no special value ("nan", "inf", "infinity") holds a d
  errno = 0;
  char* end = nullptr;
  Reference r;
  r.value = std::strtof(copy.c_str(), &end);
  r.whole = end == copy.c_str() + copy.size();
  r.in_range = errno != ERANGE;
  return r;
}

void check_real(std::string_view token) {
  const char* first = token.data();
  const char* last = first + token.size();
  float prefix_value = 0;
  const char* end = parse_real_prefix(first, last, prefix_value);
  FUZZ_CHECK(end == nullptr || (end > first && end <= last));

  const std::optional<float> whole = parse_real(token);
  FUZZ_CHECK(whole.has_value() == (end == last && end != nullptr));
  if (whole) {
    FUZZ_CHECK(std::memcmp(&*whole, &prefix_value, sizeof(float)) == 0 || (std::isnan(*whole) && std::isnan(prefix_value)));
    const Reference r = reference_real(token);
    FUZZ_CHECK(r.whole);
    if (std::isnan(*whole))
      FUZZ_CHECK(std::isnan(r.value));
    else
      FUZZ_CHECK(std::memcmp(&*whole, &r.value, sizeof(float)) == 0);
  } else if (is_decimal(token)) {
    // A well-formed decimal is refused only when it is out of the 32-bit real range.
    const Reference r = reference_real(token);
    FUZZ_CHECK(r.whole);
    FUZZ_CHECK(!r.in_range || !std::isfinite(r.value));
  }
}

void check_integer(std::string_view token) {
  const std::optional<std::int32_t> value = parse_integer(token);
  // The reference: std::from_chars, which takes a '-' but not a '+'.
  std::string_view digits = token;
  bool plus = false;
  if (!digits.empty() && digits[0] == '+') {
    digits.remove_prefix(1);
    plus = true;
  }
  std::int32_t expected = 0;
  bool accepted = false;
  if (!digits.empty() && !(plus && digits[0] == '-')) {
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), expected);
    accepted = res.ec == std::errc{} && res.ptr == digits.data() + digits.size();
  }
  FUZZ_CHECK(value.has_value() == accepted);
  if (value) FUZZ_CHECK(*value == expected);
}

void check_split(std::string_view text, std::size_t keyword_cap, std::size_t value_cap) {
  std::string keyword = "\x01";
  std::string value = "\x02";
  const int result = split_line(text, keyword, value, keyword_cap, value_cap);
  FUZZ_CHECK(result >= 0 && result <= 2);
  if (result == 0) {
    FUZZ_CHECK(keyword == "\x01" && value == "\x02");
    return;
  }
  FUZZ_CHECK(keyword.size() <= keyword_cap);
  FUZZ_CHECK(value.size() <= value_cap);
  FUZZ_CHECK(!has_trailing_blank(value));
  if (result == 1) FUZZ_CHECK(value.empty());
}

void check_free_format(std::string_view token) {
  const std::string text = read_text(token, 10);
  FUZZ_CHECK(text.size() <= 10 && !has_any(text, " ,/"));
  const std::string name = read_file_name(token, 256);
  FUZZ_CHECK(name.size() <= 256 && !has_any(name, " ,"));
  const std::string_view field = free_format_field(token);
  FUZZ_CHECK(!has_any(field, " ,/"));
  const std::optional<std::int32_t> integer = read_integer(token);
  FUZZ_CHECK(integer == parse_integer(field));
  const std::optional<float> real = read_real(token);
  FUZZ_CHECK(real.has_value() == parse_real(field).has_value());
  check_integer(field);
  check_real(field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);

  check_split(input, keyword_capacity, line_capacity);
  check_split(input, 3, 5);  // small receivers: everything beyond their room is cut

  std::string word = "\x01";
  const int found = last_word(input, word);
  FUZZ_CHECK(found == 0 || found == 1);
  if (found == 1) FUZZ_CHECK(!word.empty() && !has_any(word, " /\x1c"));
  if (found == 0) FUZZ_CHECK(word == "\x01");

  (void)is_number(input);
  std::string lowered(input);
  lower_case(lowered);
  FUZZ_CHECK(!has_any(lowered, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));

  // A line as the keyword-file readers see it.
  std::string line(input.substr(0, line_capacity));
  KeywordLine parsed;
  const bool is_keyword = parse_keyword_line(line, parsed);
  FUZZ_CHECK(!has_any(line, "\t"));
  FUZZ_CHECK(line.empty() || line[0] != ' ');
  FUZZ_CHECK(is_keyword == (!line.empty() && line[0] == ':'));
  if (is_keyword) {
    FUZZ_CHECK(parsed.keyword_length == parsed.keyword.size());
    FUZZ_CHECK(parsed.keyword.size() <= keyword_capacity);
    FUZZ_CHECK(!has_any(parsed.keyword, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
  }

  // The value's tokens, one by one, through every conversion.
  std::string value = is_keyword ? parsed.value : std::string(input.substr(0, rest_capacity));
  std::string token;
  std::string rest;
  for (int i = 0; i < 64; ++i) {
    const int result = next_token(value, token, rest);
    FUZZ_CHECK(result >= 0 && result <= 2);
    if (result == 0) break;
    FUZZ_CHECK(token.size() <= keyword_capacity && rest.size() < value.size());
    check_free_format(token);
    if (result == 1) break;
    value.swap(rest);
  }

  // The whole input as one number token.
  check_integer(input);
  check_real(input);
  return 0;
}
