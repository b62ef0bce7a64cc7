#pragma once
// The utilities with which every keyword-file reader (event files, r2c headers and
// frame lines) takes its lines apart. Texts are handled as strings without trailing
// blanks; a receiver's capacity cuts what is stored in it.
#include <cstddef>
#include <string>
#include <string_view>

namespace vrenk {

inline constexpr std::size_t line_capacity = 4096;     // a line as read
inline constexpr std::size_t keyword_capacity = 128;   // a keyword or a value token
inline constexpr std::size_t rest_capacity = 32768;    // what remains after a token

/// Splits a line into its first word (the keyword) and the rest (the value).
/// Returns 0 for a line of only blanks and tabs (receivers untouched), 1 when there is
/// no value (value set empty), 2 when both were found. A first word in double quotes is
/// taken whole without its quotes.
int split_line(std::string_view line, std::string& keyword, std::string& value,
               std::size_t keyword_cap = keyword_capacity, std::size_t value_cap = line_capacity);

/// The last blank-separated word of a text after slashes (and code 28) became blanks:
/// the last component of a path written with slashes. Returns 0 (word untouched) for a text
/// with no word, else 1.
int last_word(std::string_view text, std::string& word);

/// Replaces every tab by a blank; true when one was replaced.
bool tabs_to_blanks(std::string& text);

/// Lower-cases A to Z; true when a letter changed.
bool lower_case(std::string& text);

/// True when every character up to the trimmed length is a digit, '.', '+' or '-'
/// (an empty text too).
bool is_number(std::string_view text);

/// A keyword line taken apart.
struct KeywordLine {
  std::string keyword;  // lower case, without trailing blanks
  std::size_t keyword_length = 0;
  std::string value;    // the value text, case kept
};

/// Prepares a line as every keyword-file reader does: tabs become blanks and leading
/// blanks are removed (in place); when it begins with ':' it is split into the lower-case
/// keyword and its value text, and true is returned.
bool parse_keyword_line(std::string& line, KeywordLine& out);

/// Takes the first token off a value text: `token` (128 characters) and `rest`
/// (32768 characters). Returns `split_line`'s result.
int next_token(std::string_view value, std::string& token, std::string& rest);

}  // namespace vrenk
