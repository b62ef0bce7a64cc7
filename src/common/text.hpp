#pragma once
// Helpers for the blank-padded texts of the suite's files and messages.
#include <cstddef>
#include <string>
#include <string_view>

namespace vrenk {

/// The text without trailing blanks (its "trimmed length" part).
std::string_view trim_right(std::string_view text);
/// The text without leading and trailing blanks and tabs.
std::string_view trim(std::string_view text);
/// The first `n` characters of a blank-padded text, trailing blanks removed.
std::string first_chars(std::string_view text, std::size_t n);
/// The text cut or blank-padded to exactly `width` characters.
std::string pad_right(std::string_view text, std::size_t width);
/// The text right-aligned in `width` columns (a longer text is kept whole).
std::string pad_left(std::string_view text, std::size_t width);

}  // namespace vrenk
