#pragma once
// The header keywords of an r2c file: each recognised keyword sets one field of
// `r2c_header`; keywords not in the table are ignored without a message.
#include "event/keyword_line.hpp"
#include "gridio/r2c_format.hpp"

namespace vrenk {

/// Applies one keyword line (already prepared by `parse_keyword_line`) to the header.
/// Returns false on a parse error (a missing value word, a wrong file type or format, an
/// attribute number that is not numeric), after writing the parser's own message lines to
/// the console; the caller then writes its header parse message. A value that is numeric in
/// form but not a valid number of its type stops the run naming the file, line and token.
bool parse_header_keyword(const KeywordLine& keyword_line, R2cHeader& header, const ValueSource& source);

}  // namespace vrenk
