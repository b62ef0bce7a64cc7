/*
 * Cuts, trims and pads the blank-padded texts of the suite.
 */
#include "common/text.hpp"

namespace vrenk {

std::string_view trim_right(std::string_view text) {
  // Only spaces count as trailing blanks here; an all-blank text gives an empty view.
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view trim(std::string_view text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  // `end` cannot be npos, since `begin` found a character.
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

std::string first_chars(std::string_view text, std::size_t n) {
  return std::string(trim_right(text.substr(0, n)));
}

std::string pad_right(std::string_view text, std::size_t width) {
  // For example, pad_right("abc", 5) gives "abc  " and pad_right("abcdef", 5) gives "abcde".
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string pad_left(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text);
  // pad_left("abc", 5) gives "  abc".
  return std::string(width - text.size(), ' ') + std::string(text);
}

}  // namespace vrenk
