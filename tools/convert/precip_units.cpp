#include "precip_units.hpp"

#include <cctype>
#include <vector>

namespace vrenk::convert {

namespace {

// Words of a unit text: blanks, '.' and '*' (as in "kg.m-2" or "m**-2") separate; "/x"
// becomes the word "x-1"; "**" before an exponent is dropped.
std::vector<std::string> unit_words(std::string_view text) {
  std::string s;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
      ++i;  // "m**-2" is "m-2"
      continue;
    }
    if (c == '^') continue;  // "m^-2" is "m-2"
    s += c;
  }
  std::vector<std::string> words;
  std::string word;
  bool divide = false;
  const auto flush = [&] {
    if (word.empty()) return;
    if (divide) {
      // "/m2" is "m-2"; "/h" is "h-1"
      std::size_t digits = word.find_first_of("0123456789");
      word = digits == std::string::npos ? word + "-1" : word.substr(0, digits) + "-" + word.substr(digits);
    }
    words.push_back(word);
    word.clear();
  };
  for (const char c : s) {
    if (c == ' ' || c == '.' || c == '*' || c == '\t') {
      flush();
      divide = false;
    } else if (c == '/') {
      flush();
      divide = true;
    } else {
      word += c;
    }
  }
  flush();
  return words;
}

bool is_time_word(const std::string& word, double& seconds) {
  for (const char* s : {"s-1", "sec-1", "second-1"})
    if (word == s) return seconds = 1, true;
  for (const char* h : {"h-1", "hr-1", "hour-1"})
    if (word == h) return seconds = 3600, true;
  for (const char* d : {"d-1", "day-1"})
    if (word == d) return seconds = 86400, true;
  return false;
}

}  // namespace

std::optional<PrecipUnit> parse_precip_unit(std::string_view text) {
  std::vector<std::string> words = unit_words(text);
  PrecipUnit unit;
  if (!words.empty() && is_time_word(words.back(), unit.rate_seconds)) words.pop_back();
  if (words.size() == 1 && (words[0] == "mm" || words[0] == "millimeters" || words[0] == "millimetres"))
    unit.to_mm = 1;
  else if (words.size() == 1 && (words[0] == "m" || words[0] == "meters" || words[0] == "metres"))
    unit.to_mm = 1000;
  else if (words.size() == 2 && words[0] == "kg" && (words[1] == "m-2"))
    unit.to_mm = 1;  // a kilogram of water per square metre is a millimetre deep
  else
    return std::nullopt;
  return unit;
}

}  // namespace vrenk::convert
