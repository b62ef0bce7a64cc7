#pragma once
// Values of header and frame lines: a token that is not a number of its type is an error
// naming the file, the line, the keyword and the token.
#include <cstdint>
#include <string>
#include <string_view>

#include "r2c/r2c.hpp"

namespace vrenk::r2c::detail {

/// Where a value being converted comes from.
struct LineSource {
  std::string_view file;         // the file's name as the caller gave it
  std::string_view line;         // the line holding the value, as the reader holds it
  std::int64_t line_number = 0;  // from 1; 0 when not known
};

/// The keyword of a keyword line as written: its first word.
std::string_view written_keyword(std::string_view line);

/// An error about the line of `source`, with its keyword.
error line_error(error::kind code, const LineSource& source, std::string text = {});

/// Converts a token as a free-format integer or real; throws `error` (`bad_number`).
std::int32_t integer_value(const LineSource& source, std::string_view token);
Number real_value(const LineSource& source, std::string_view token);

}  // namespace vrenk::r2c::detail

namespace vrenk::r2c::detail {

/// The number of the line that begins at byte `offset` of the file at `path`: one more than
/// the line ends before it. Reads the file up to there; 0 when it cannot be read. Only
/// error paths count lines: the reading paths do not pay for it.
std::int64_t line_number_at(const std::string& path, std::uint64_t offset);

}  // namespace vrenk::r2c::detail
