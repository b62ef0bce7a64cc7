#pragma once
// The data rows of one r2c frame: the hot path of the reader.
#include <cstdint>
#include <string>

#include "common/grid_array.hpp"
#include "common/line_reader.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::r2c::detail {

/// Where the rows of a frame could not be read.
struct RowFault {
  std::int32_t row = 0;           // the row, from 1; 0: every row was read
  std::int64_t value = 0;         // the value of the row that could not be read, from 1
  bool at_end = false;            // the file ended before it
  std::uint64_t line_offset = 0;  // where the line holding it begins (not at the end)
  std::string text;               // the text that is no number
  explicit operator bool() const { return row != 0; }
};

/// Reads `rows` rows of `cols` values into rows 1 .. `rows`, columns 1 .. `cols` of `grid`
/// (which must be at least that large) and sets every other cell of `grid` to 0. Each row
/// begins on a new line and may continue over further lines; values are separated by
/// blanks, tabs or commas; values after the last column on a row's last line are ignored.
/// Returns where the rows could not be read (a value that is not a number, or the end of
/// the file), or no fault. With `asterisks`, a field of asterisks is read as NaN and counted
/// there instead of being a fault.
RowFault read_frame_rows(LineReader& reader, GridArray& grid, std::int32_t rows, std::int32_t cols,
                         Asterisks* asterisks = nullptr);

/// Reads on to the next frame line after a frame's rows: a line that begins with ':' in its
/// first column and whose first word is ":Frame" in any case. True with that line (cut to
/// the line capacity) in `line` and its split in `keyword` (lower case) and `value`; false
/// at the end of the file.
bool next_frame_line(LineReader& reader, std::string& line, std::string& keyword, std::string& value);

}  // namespace vrenk::r2c::detail
