#pragma once
// The header keywords of an r2c file: each recognised keyword sets one field of the
// header; keywords not in the table are ignored without a message.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/keyword_line.hpp"
#include "r2c/r2c_header.hpp"
#include "r2c/r2c_values.hpp"

namespace vrenk {

/// Receives the lines of a warning as it arises; the reading goes on.
using R2cWarning = std::function<void(std::string_view line)>;

/// Applies one keyword line (already prepared by `parse_keyword_line`) to the header.
/// Returns false on a parse error (a missing value word, a wrong file type or format, an
/// attribute number that is not numeric), with the parser's own message lines appended to
/// `said`; the caller then adds its header parse message. A value that is numeric in form
/// but not a valid number of its type throws `r2c_error` naming the file, line and token.
bool parse_header_keyword(const KeywordLine& keyword_line, R2cHeader& header, const LineSource& source,
                          std::vector<std::string>& said, const R2cWarning& warning);

}  // namespace vrenk
