#pragma once
// Reading a typed value from a token, the same for all keyword-file readers: a number
// ends at a blank, comma or slash ("2004," reads as 2004); a text field takes the token
// up to its first blank, comma or slash and is cut to the field's length.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vrenk {

/// The part of a token that a free-format read takes: up to its first blank, comma or slash.
std::string_view free_format_field(std::string_view token);

std::optional<std::int32_t> read_integer(std::string_view token);
std::optional<float> read_real(std::string_view token);
/// The same number as `read_real`, with the digits a 64-bit real keeps.
std::optional<double> read_double(std::string_view token);
/// A text field of `length` characters (trailing blanks not kept).
std::string read_text(std::string_view token, std::size_t length);
/// A file name: the token up to its first blank or comma (a slash is a directory
/// separator and is kept), cut to `length` characters.
std::string read_file_name(std::string_view token, std::size_t length = 256);

}  // namespace vrenk
