#pragma once
// The point data locations (pdl) header, which defines the grid of a run: its records, its
// reader and what can be wrong with it. The reader knows no console: it gives back the
// header as read and every fault as `pdl_error`; the program prints them through `inpgrd`.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/grid_definition.hpp"

namespace vrenk {

/// The header of a pdl file as read, filled in as the read goes: after a fault, what was
/// read before it (the program echoes that much).
struct PdlHeader {
  /// Line 1 beginning with "#": the keyword layout, read in fourteen reads (line 1, then
  /// keyword lines and two lines taken whole); anything else: the old layout, line 1 alone
  /// in fifteen fields of five columns.
  enum class Layout { keyword, columns };

  bool opened = false;        // the file was opened
  bool layout_known = false;  // line 1 was read (or found missing): `layout` and `first_line` hold
  Layout layout = Layout::columns;
  std::string first_line;     // the first 20 characters of line 1; empty when the file has none
  std::int64_t lines = 0;     // lines of the file read

  GridDefinition grid;               // keyword layout; the columns layout leaves it all zero
  std::int32_t columns = 0, rows = 0;  // the grid's counts (`ixr`, `iyr`), once the header is read

  // Keyword layout: read 2's value (10 characters), and what each read from read 2 on took
  // as far as the reads went, the failed one included: its keyword token or, for reads 6 and
  // 14, the line (20 characters each).
  std::string first_value;
  std::vector<std::string> taken;

  // Columns layout: the fifteen fields as far as they could be read, and the outcome.
  bool fields_read = false;
  std::array<std::int32_t, 13> whole{};  // fields 1 to 13
  std::array<float, 2> minutes{};        // fields 14 and 15: spacings in minutes
  int status = 0;  // 0, -1 when the file has no line 1, or the first field (1 to 15) that is not a number
};

/// A pdl header that cannot be read, with the file as named, the line of the file (from 1)
/// and the offending text.
class pdl_error : public std::runtime_error {
 public:
  enum class kind {
    not_found,    // no file of that name (`error_code`)
    cannot_open,  // the file cannot be opened (`error_code`), a directory among them
    bad_value,    // keyword layout: `keyword` has `text`, which is not `expected`
    ends_early,   // keyword layout: the file ends before read `read` has what it needs
    bad_line,     // columns layout: no line 1 (`status` -1), or field `status` is not a number (`text`)
    bad_grid,     // columns layout: the grid cannot be counted; `text` says why
  };

  struct Fields {
    std::string file;       // as named
    std::int64_t line = 0;  // of the file, from 1; 0 when the fault is not on a line
    std::string keyword;    // keyword layout: the keyword token of the read, or the keyword due there
    std::string text;       // the offending text
    std::string expected;   // bad_value: "a whole number" or "a number"
    int read = 0;            // keyword layout: the read (2 to 14) that failed
    int message_number = 0;  // keyword layout: the number the program's message gives that read
    bool keyword_found = false;  // ends_early: the read's keyword token was found, its value was not
    int status = 0;          // columns layout: as `PdlHeader::status`
    int error_code = 0;      // not_found, cannot_open: the system's error code
  };

  pdl_error(kind code, Fields fields);
  kind code() const { return code_; }
  const Fields& fields() const { return fields_; }
  const std::string& file() const { return fields_.file; }
  std::int64_t line() const { return fields_.line; }
  const std::string& text() const { return fields_.text; }

 private:
  kind code_;
  Fields fields_;
};

/// Reads the header of the pdl file at `path`, named `name` in messages, into `header`;
/// the rest of the file is not read. Throws `pdl_error` on a header that cannot be read and
/// `file_error` on a read error; `header` then holds what was read before the fault.
void read_pdl_header(const std::string& name, const std::string& path, PdlHeader& header);

}  // namespace vrenk
