#include "r2c/detail/frame_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "common/keyword_line.hpp"
#include "common/number_parse.hpp"

namespace vrenk::r2c::detail {

namespace {

inline bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }

inline std::uint64_t load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The text of a dry cell as the line writes it, separators before it included ("  0.000"):
// most cells of a precipitation grid are dry and written alike, so once one has been read,
// each next text equal to it (and followed by a separator) is taken by one comparison.
struct DryCellText {
  std::uint64_t text = 0, mask = 0;
  std::size_t width = 0;  // 0: none learnt yet

  void learn(const char* begin, const char* end) {
    width = static_cast<std::size_t>(end - begin);
    if (width > sizeof text) {
      width = 0;
      return;
    }
    mask = width == sizeof text ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * width)) - 1;
    text = 0;
    std::memcpy(&text, begin, width);
  }
  // Whether a dry cell as learnt, followed by a separator, stands at p; reads at most 9
  // characters, all before `end`.
  bool at(const char* p, const char* end) const {
    return width != 0 && end - p > 8 && (load8(p) & mask) == text && is_separator(p[width]);
  }
};

// Reads values from p on into out[col ..]: nullptr when the line is read through, else
// the text that is not a number. The position and the column are worked on in locals,
// which stay in registers.
[[gnu::always_inline]] inline const char* read_values(const char* p, const char* const end, float* out,
                                                      std::int32_t& column, std::int32_t cols) {
  std::int32_t col = column;
  DryCellText dry;
  while (col < cols) {
    while (col < cols && dry.at(p, end)) {
      out[col++] = 0.0f;
      p += dry.width;
    }
    if (col == cols) break;
    const char* const field = p;
    while (p != end && is_separator(*p)) ++p;
    if (p == end) break;  // the row goes on in the next line
    // Most cells of a precipitation grid are dry: "0.000" and the like are read here.
    if (*p == '0' && end - p > 1 && p[1] == '.') {
      const char* q = p + 2;
      while (q != end && *q == '0') ++q;
      if (q == end || is_separator(*q)) {
        out[col++] = 0.0f;
        if (dry.width == 0) dry.learn(field, q);
        p = q;
        continue;
      }
    }
    float value = 0;
    const char* next = parse_real_prefix(p, end, value);
    if (next == nullptr || (next != end && !is_separator(*next))) {
      column = col;
      return p;
    }
    out[col++] = value;
    p = next;
  }
  column = col;
  return nullptr;
}

// A field of asterisks (a value that did not fit when it was written) at p: taken as NaN
// and counted. False for any other text.
[[gnu::noinline]] bool take_asterisks(const char*& p, const char* end, float* out, std::int32_t& col, std::int32_t row,
                                      Asterisks& asterisks) {
  const char* q = p;
  while (q != end && *q == '*') ++q;
  if (q == p || (q != end && !is_separator(*q))) return false;
  out[col++] = std::numeric_limits<float>::quiet_NaN();
  if (asterisks.count++ == 0) {
    asterisks.first_row = row;
    asterisks.first_value = col;
  }
  p = q;
  return true;
}

}  // namespace

namespace {

[[gnu::noinline]] RowFault row_fault(const LineReader& reader, std::string_view line, const char* bad, std::int32_t row,
                                     std::int32_t col) {
  RowFault fault;
  fault.row = row;
  fault.value = std::int64_t{col} + 1;
  fault.at_end = bad == nullptr;
  if (bad != nullptr) {
    fault.line_offset = reader.line_offset();
    const char* end = line.data() + line.size();
    const char* stop = bad;
    while (stop != end && !is_separator(*stop)) ++stop;
    fault.text.assign(bad, stop);
  }
  return fault;
}

}  // namespace

RowFault read_frame_rows(LineReader& reader, GridArray& grid, std::int32_t rows, std::int32_t cols,
                         Asterisks* asterisks) {
  const std::size_t width = static_cast<std::size_t>(grid.cols());
  std::string_view line;
  for (std::int32_t row = 1; row <= rows; ++row) {
    float* out = grid.row(row);
    std::int32_t col = 0;
    // A row starts on a new line even when it has no values.
    do {
      if (!reader.next(line)) return row_fault(reader, line, nullptr, row, col);
      const char* const end = line.data() + line.size();
      for (const char* at = line.data();;) {
        const char* bad = read_values(at, end, out, col, cols);
        if (bad == nullptr) break;
        // Only a field of asterisks, when they are taken, lets the line be read on.
        if (asterisks == nullptr || !take_asterisks(bad, end, out, col, row, *asterisks))
          return row_fault(reader, line, bad, row, col);
        at = bad;
      }
    } while (col < cols);
    std::fill(out + cols, out + width, 0.0f);
  }
  // Cells beyond this file's grid hold nothing of this frame.
  float* const cells = grid.cells().data();
  std::fill(cells + static_cast<std::size_t>(std::max(rows, 0)) * width,
            cells + static_cast<std::size_t>(grid.rows()) * width, 0.0f);
  return {};
}

bool next_frame_line(LineReader& reader, std::string& line, std::string& keyword, std::string& value) {
  std::string_view raw;
  while (reader.next_colon_line(raw)) {
    if (raw[0] != ':') continue;
    line.assign(raw.substr(0, line_capacity));
    split_line(line, keyword, value);
    lower_case(keyword);
    if (keyword == ":frame") return true;
  }
  return false;
}

}  // namespace vrenk::r2c::detail
