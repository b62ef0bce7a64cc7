/*
 * Takes keyword-file lines apart into keyword and value, splits value texts into tokens, and does
 * the small in-place character rewrites the readers share. parse_keyword_line cleans a line and
 * hands it to split_line, next_token reuses split_line with token and rest caps, and last_word
 * pulls out the last path component.
 */
#include "common/keyword_line.hpp"

#include "common/text.hpp"

namespace vrenk {

namespace {

std::string_view trim_left_blanks(std::string_view text) {
  const std::size_t at = text.find_first_not_of(' ');
  return at == std::string_view::npos ? std::string_view{} : text.substr(at);
}

std::string cut(std::string_view text, std::size_t cap) { return std::string(trim_right(text.substr(0, cap))); }

}  // namespace

int split_line(std::string_view line, std::string& keyword, std::string& value, std::size_t keyword_cap,
               std::size_t value_cap) {
  // The input is cut to rest_capacity before tabs become blanks, so no more characters than that
  // are ever looked at.
  std::string work(line.substr(0, rest_capacity));
  for (char& c : work)
    if (c == '\t') c = ' ';
  std::string_view text = trim_right(trim_left_blanks(work));
  if (text.empty()) return 0;
  std::string w(text);
  const std::size_t blank = w.find(' ');  // taken while an opening quote is still there

  if (w[0] == '"') {
    w[0] = ' ';
    const std::size_t quote = w.find('"', 1);
    if (quote != std::string::npos) {
      w[quote] = ' ';
      keyword = std::string(std::string_view(w).substr(1, quote - 1).substr(0, keyword_cap));
      // A closing quote as the last character leaves no value: `"my key"` gives keyword `my key`
      // and returns 1.
      if (quote == w.size() - 1) {
        value.clear();
        return 1;
      }
      value = cut(trim_left_blanks(std::string_view(w).substr(quote + 1)), value_cap);
      return 2;
    }
  }
  if (blank == std::string::npos) {
    keyword = cut(w, keyword_cap);
    value.clear();
    return 1;
  }
  // For `:Name   a b  ` the keyword is `:Name` and the value `a b`, with 2 returned.
  keyword = std::string(std::string_view(w).substr(0, std::min(blank, keyword_cap)));
  value = cut(trim_left_blanks(std::string_view(w).substr(blank + 1)), value_cap);
  return 2;
}

int last_word(std::string_view text, std::string& word) {
  std::string work(text.substr(0, line_capacity));
  for (char& c : work)
    if (c == '/' || c == '\x1c') c = ' ';
  std::string_view trimmed = trim_right(trim_left_blanks(work));
  if (trimmed.empty()) return 0;
  const std::size_t blank = trimmed.rfind(' ');
  word = std::string(blank == std::string_view::npos ? trimmed : trimmed.substr(blank + 1));
  return 1;
}

bool tabs_to_blanks(std::string& text) {
  bool changed = false;
  for (char& c : text)
    if (c == '\t') {
      c = ' ';
      changed = true;
    }
  return changed;
}

bool lower_case(std::string& text) {
  bool changed = false;
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
      changed = true;
    }
  return changed;
}

bool is_number(std::string_view text) {
  for (char c : trim_right(text))
    if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-')) return false;
  return true;
}

bool parse_keyword_line(std::string& line, KeywordLine& out) {
  tabs_to_blanks(line);
  const std::size_t first = line.find_first_not_of(' ');
  // An all-blank line is erased whole, so the check below rejects it as empty.
  line.erase(0, first == std::string::npos ? line.size() : first);
  if (line.empty() || line[0] != ':') return false;
  out.keyword.clear();
  out.value.clear();
  // split_line's result is not needed: the line starts with ':', so there is always a keyword.
  split_line(line, out.keyword, out.value, keyword_capacity, line_capacity);
  lower_case(out.keyword);
  // A quoted keyword can end in blanks; trimming them keeps keyword_length to the visible
  // characters.
  out.keyword = std::string(trim_right(out.keyword));
  out.keyword_length = out.keyword.size();
  return true;
}

int next_token(std::string_view value, std::string& token, std::string& rest) {
  return split_line(value, token, rest, keyword_capacity, rest_capacity);
}

}  // namespace vrenk
