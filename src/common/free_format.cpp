/*
 * Cuts a token at its first blank, comma or slash and hands that field to the number parsers or to
 * a text cut. Only file names keep their slashes.
 */
#include "common/free_format.hpp"

#include "common/number_parse.hpp"

namespace vrenk {

std::string_view free_format_field(std::string_view token) {
  // "2004,5" gives "2004"; a token with none of the three characters is taken whole.
  const std::size_t at = token.find_first_of(" ,/");
  return at == std::string_view::npos ? token : token.substr(0, at);
}

std::optional<std::int32_t> read_integer(std::string_view token) { return parse_integer(free_format_field(token)); }

std::optional<float> read_real(std::string_view token) { return parse_real(free_format_field(token)); }

std::optional<double> read_double(std::string_view token) { return parse_double(free_format_field(token)); }

std::string read_text(std::string_view token, std::size_t length) {
  // substr only shortens the field: one shorter than length is kept as it is, with no padding.
  return std::string(free_format_field(token).substr(0, length));
}

std::string read_file_name(std::string_view token, std::size_t length) {
  // The slash is left out of the stop set here, so "data/in.r2c,x" gives "data/in.r2c".
  const std::size_t at = token.find_first_of(" ,");
  std::string_view name = at == std::string_view::npos ? token : token.substr(0, at);
  return std::string(name.substr(0, length));
}

}  // namespace vrenk
