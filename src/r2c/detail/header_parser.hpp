#pragma once
// The header keywords of an r2c file: each keyword the library knows sets one field of the
// header; the others are kept, in order, as they stand.
#include "common/keyword_line.hpp"
#include "r2c/detail/values.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::r2c::detail {

/// Applies one keyword line (prepared by `parse_keyword_line`; not ":endHeader" nor
/// ":Frame") to the header. Throws `error` for a keyword without the words it needs
/// (`missing_value`), a file type other than "r2c" or a format other than "ascii" or
/// "binary", an attribute number with other characters than 0-9 + - . and a value that is
/// no number of its type.
void parse_header_keyword(const KeywordLine& keyword_line, Header& header, const LineSource& source,
                          const Warning& warning);

}  // namespace vrenk::r2c::detail
