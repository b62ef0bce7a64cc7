/*
 * Converts tokens of header and frame lines to numbers and builds the errors about those lines.
 * `line_error` fills the error fields from a `LineSource`, taking the keyword as the line's first
 * word, and the converters throw `bad_number` with `whole_number` telling which type was expected.
 */
#include "r2c/detail/values.hpp"

#include "common/free_format.hpp"

namespace vrenk::r2c::detail {

std::string_view written_keyword(std::string_view line) {
  // The line "  :Frame 1" gives a begin of 2 and an end of 8, so the keyword is ":Frame". A blank
  // or empty line gives an empty keyword.
  const std::size_t begin = line.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  const std::size_t end = line.find_first_of(" \t", begin);
  return line.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
}

error line_error(error::kind code, const LineSource& source, std::string text) {
  error::Fields fields;
  fields.code = code;
  fields.file = std::string(source.file);
  fields.line_number = source.line_number;
  fields.line = std::string(source.line);
  fields.keyword = std::string(written_keyword(source.line));
  fields.text = std::move(text);
  return error(std::move(fields));
}

namespace {

[[noreturn]] void bad_number(const LineSource& source, std::string_view token, bool whole_number) {
  // The message is composed when an error is constructed, so the fields are taken out,
  // `whole_number` is set, and a new error is built from them for the message to say which type
  // was wanted.
  error::Fields fields = line_error(error::kind::bad_number, source, std::string(token)).fields();
  fields.whole_number = whole_number;
  throw error(std::move(fields));
}

}  // namespace

std::int32_t integer_value(const LineSource& source, std::string_view token) {
  const auto value = read_integer(token);
  if (!value) bad_number(source, token, true);
  return *value;
}

Number real_value(const LineSource& source, std::string_view token) {
  auto value = Number::parse(token);
  if (!value) bad_number(source, token, false);
  return std::move(*value);
}

}  // namespace vrenk::r2c::detail
