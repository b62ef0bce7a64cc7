#include "grid/pdl_header.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/line_reader.hpp"
#include "common/number_parse.hpp"
#include "common/text.hpp"

namespace vrenk {

namespace {

constexpr std::size_t line_buffer_length = 20;  // line reads and keyword tokens
constexpr std::size_t value_length = 10;        // projection, ellipsoid, first value

// The reads of the keyword layout, in the manner of list-directed input: every read starts
// on a new line; a token read takes tokens separated by blanks, tabs or commas and goes on
// to the following lines (passing blank lines) until it has what it needs; a line read takes
// the next line whole, blank or not. Lines are counted as they are read.
class HeaderReads {
 public:
  HeaderReads(LineReader& in, std::int64_t& lines) : in_(in), lines_(lines) {}

  /// Starts a new read: whatever is left of the line in hand is not read.
  void begin() { in_line_ = false; }

  /// The next token of the current read; false at the end of the file.
  bool token(std::string& out) {
    for (;;) {
      if (in_line_) {
        const std::size_t start = line_.find_first_not_of(separators, pos_);
        if (start != std::string::npos) {
          std::size_t stop = line_.find_first_of(separators, start);
          if (stop == std::string::npos) stop = line_.size();
          out.assign(line_, start, stop - start);
          pos_ = stop;
          return true;
        }
      }
      std::string_view next;
      if (!in_.next(next)) return false;
      ++lines_;
      line_.assign(next);
      pos_ = 0;
      in_line_ = true;
    }
  }

  /// A line read: the first 20 characters of the next line; false at the end of the file.
  bool line(std::string& out) {
    begin();
    std::string_view next;
    if (!in_.next(next)) return false;
    ++lines_;
    out.assign(next.substr(0, line_buffer_length));
    return true;
  }

 private:
  static constexpr const char* separators = " ,\t";
  LineReader& in_;
  std::int64_t& lines_;
  std::string line_;
  std::size_t pos_ = 0;
  bool in_line_ = false;
};

// One read of the keyword layout: its number, the number the program's message gives it,
// and what it is due to find.
struct KeywordRead {
  int number;
  int message_number;
  const char* due;
};

// The reads from read 2 on, each with the line buffer as it left it in `header.taken`; the
// first that fails throws.
class KeywordLayout {
 public:
  KeywordLayout(const std::string& name, LineReader& in, std::string& buffer, PdlHeader& header)
      : name_(name), reads_(in, header.lines), buffer_(buffer), header_(header) {}

  void read() {
    GridDefinition& grid = header_.grid;
    finish(keyword() && text_value(header_.first_value), {2, 2, "':FileType' and its value"});
    finish(keyword() && text_value(grid.projection), {3, 5, "':Projection' and its value"});
    finish(keyword() && text_value(grid.ellipsoid), {4, 6, "':Ellipsoid' and its value"});
    // Only a projection written with the capitals UTM has a zone value.
    if (grid.projection.starts_with("UTM")) {
      finish(keyword() && integer_value(grid.zone), {5, 7, "':Zone' and its value"});
    } else {
      grid.zone = 0;
      finish(keyword(), {5, 7, "':Zone'"});
    }
    finish(reads_.line(buffer_), {6, 8, "the line after ':Zone'"});
    finish(keyword() && real_value(grid.xorigin), {7, 9, "':xOrigin' and its value"});
    finish(keyword() && real_value(grid.yorigin), {8, 9, "':yOrigin' and its value"});
    finish(keyword(), {9, 10, "the line before ':xCount'"});
    finish(keyword() && integer_value(grid.xcount), {10, 11, "':xCount' and its value"});
    finish(keyword() && integer_value(grid.ycount), {11, 12, "':yCount' and its value"});
    finish(keyword() && real_value(grid.xdelta), {12, 13, "':xDelta' and its value"});
    finish(keyword() && real_value(grid.ydelta), {13, 14, "':yDelta' and its value"});
    finish(reads_.line(buffer_), {14, 26, "':endHeader'"});
    header_.columns = grid.xcount;
    header_.rows = grid.ycount;
  }

 private:
  // Each token read begins with a keyword, which is kept but never examined.
  bool keyword() {
    reads_.begin();
    if (!reads_.token(token_)) return false;
    keyword_ = token_;
    buffer_ = token_.substr(0, line_buffer_length);
    return true;
  }
  bool text_value(std::string& field) {
    if (!reads_.token(token_)) return false;
    field = token_.substr(0, value_length);
    return true;
  }
  template <typename T, typename Parse>
  bool number_value(T& field, Parse parse, const char* expected) {
    if (!reads_.token(token_)) return false;
    const std::optional<T> value = parse(token_);
    if (!value) {
      bad_text_ = token_;
      expected_ = expected;
      return false;
    }
    field = *value;
    return true;
  }
  bool integer_value(std::int32_t& field) { return number_value(field, parse_integer, "a whole number"); }
  bool real_value(float& field) { return number_value(field, parse_real, "a number"); }

  // The read is done: what it left in the buffer is kept (also when it failed, so that the
  // echo shows how far the header was understood), and a failure throws.
  void finish(bool ok, const KeywordRead& read) {
    header_.taken.push_back(buffer_);
    if (!ok) {
      pdl_error::Fields fields;
      fields.file = name_;
      fields.line = header_.lines;
      fields.read = read.number;
      fields.message_number = read.message_number;
      if (expected_ != nullptr) {
        fields.keyword = keyword_;
        fields.text = bad_text_;
        fields.expected = expected_;
        throw pdl_error(pdl_error::kind::bad_value, std::move(fields));
      }
      fields.keyword_found = !keyword_.empty();
      fields.keyword = fields.keyword_found ? keyword_ : read.due;
      throw pdl_error(pdl_error::kind::ends_early, std::move(fields));
    }
    keyword_.clear();
  }

  const std::string& name_;
  HeaderReads reads_;
  std::string& buffer_;
  PdlHeader& header_;
  std::string token_;
  std::string keyword_;  // the keyword token of the read in hand, whole
  std::string bad_text_;
  const char* expected_ = nullptr;
};

constexpr std::size_t old_field_width = 5;

// The text of a field with its blanks removed: blanks anywhere in a numeric field are
// not significant, and a line shorter than the fields reads as if padded with blanks.
std::string old_field_text(std::string_view line, std::size_t field) {
  const std::size_t start = (field - 1) * old_field_width;
  std::string text;
  if (start >= line.size()) return text;
  for (char c : line.substr(start, old_field_width))
    if (c != ' ') text += c;
  return text;
}

std::optional<std::int32_t> old_integer(const std::string& text) {
  if (text.empty()) return 0;
  return parse_integer(text);
}

// A real field whose last mantissa digit is tenths unless it holds a decimal point
// ("125" is 12.5, "1E2" is 10.0, "12.5" is 12.5).
std::optional<float> old_real(std::string text) {
  if (text.empty()) return 0.0f;
  if (text.find_first_not_of("0123456789+-.eEdD") != std::string::npos) return std::nullopt;
  if (text.find('.') == std::string::npos) {
    const std::size_t exponent = text.find_first_of("eEdD");
    const std::size_t mantissa_end = exponent == std::string::npos ? text.size() : exponent;
    if (mantissa_end == 0 || text[mantissa_end - 1] < '0' || text[mantissa_end - 1] > '9') return std::nullopt;
    text.insert(mantissa_end - 1, 1, '.');
  }
  return parse_real(text);
}

// Reads the old header line into `header`; a field that is not a number ends the read
// (the fields after it stay 0) and throws.
void read_old_fields(const std::string& name, LineReader& in, PdlHeader& header) {
  std::string_view line;
  const auto failed = [&](int status, std::string text) {
    header.status = status;
    header.fields_read = true;
    pdl_error::Fields fields;
    fields.file = name;
    fields.line = status < 0 ? 0 : 1;
    fields.status = status;
    fields.text = std::move(text);
    return pdl_error(pdl_error::kind::bad_line, std::move(fields));
  };
  if (!in.next(line)) throw failed(-1, {});
  header.lines = 1;
  for (std::size_t field = 1; field <= 13; ++field) {
    const std::string text = old_field_text(line, field);
    const std::optional<std::int32_t> value = old_integer(text);
    if (!value) throw failed(static_cast<int>(field), text);
    header.whole[field - 1] = *value;
  }
  for (std::size_t field = 14; field <= 15; ++field) {
    const std::string text = old_field_text(line, field);
    const std::optional<float> value = old_real(text);
    if (!value) throw failed(static_cast<int>(field), text);
    header.minutes[field - 14] = *value;
  }
  header.fields_read = true;
}

// One count of the old layout: trunc(extent / spacing) + 1, divided in single precision.
// A spacing of 0, a maximum below its minimum or a count beyond the 32-bit range would
// give no usable grid, so the read fails and names the field.
std::int32_t old_count(const std::string& name, std::int32_t minimum, std::int32_t maximum, float spacing,
                       const std::string& axis, const std::string& spacing_field) {
  const auto bad = [&](std::string what) {
    pdl_error::Fields fields;
    fields.file = name;
    fields.line = 1;
    fields.text = std::move(what);
    return pdl_error(pdl_error::kind::bad_grid, std::move(fields));
  };
  if (spacing == 0.0f) throw bad(axis + " spacing (" + spacing_field + ") is 0");
  if (maximum < minimum) throw bad(axis + " maximum below " + axis + " minimum");
  const float cells = static_cast<float>(maximum - minimum) / spacing;
  // 2147483647.0f rounds to 2^31, so every truncated value below it leaves room for the + 1.
  if (!(std::isfinite(cells) && cells > -2147483647.0f && cells < 2147483647.0f))
    throw bad(axis + " spacing (" + spacing_field + ") gives a count out of range");
  return static_cast<std::int32_t>(cells) + 1;
}

void read_columns_layout(const std::string& name, LineReader& in, PdlHeader& header) {
  in.seek(0);  // line 1 is read again, in its columns
  read_old_fields(name, in, header);
  const auto& f = header.whole;  // f[0] is field 1
  if (f[0] > 0) {
    const auto step = static_cast<float>(f[0]);
    header.columns = old_count(name, f[3], f[4], step, "x", "field 1");
    header.rows = old_count(name, f[1], f[2], step, "y", "field 1");
  } else {
    // Degrees and minutes, counted in minutes.
    const std::int32_t y_minimum = f[5] * 60 + f[6];
    const std::int32_t y_maximum = f[7] * 60 + f[8];
    const std::int32_t x_minimum = f[9] * 60 + f[10];
    const std::int32_t x_maximum = f[11] * 60 + f[12];
    header.columns = old_count(name, x_minimum, x_maximum, header.minutes[1], "x", "field 15");
    header.rows = old_count(name, y_minimum, y_maximum, header.minutes[0], "y", "field 14");
  }
}

void open_pdl(const std::string& name, const std::string& path, LineReader& in) {
  int error_code = 0;
  if (in.open(path, error_code)) {
    // A directory opens on this platform but cannot be read as a file.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    in.close();
    error_code = EISDIR;
  }
  pdl_error::Fields fields;
  fields.file = name;
  fields.error_code = error_code;
  throw pdl_error(error_code == ENOENT ? pdl_error::kind::not_found : pdl_error::kind::cannot_open, std::move(fields));
}

std::string describe(pdl_error::kind code, const pdl_error::Fields& f) {
  std::string where = f.file;
  if (f.line > 0) where += ", line " + std::to_string(f.line);
  where += ": ";
  switch (code) {
    case pdl_error::kind::not_found:
      return where + "not found";
    case pdl_error::kind::cannot_open:
      return where + "cannot be opened (" + std::strerror(f.error_code) + ")";
    case pdl_error::kind::bad_value:
      return where + "'" + f.keyword + "' has '" + f.text + "', not " + f.expected;
    case pdl_error::kind::ends_early:
      if (f.keyword_found) return where + "the file ends before the value of '" + f.keyword + "'";
      return where + "the file ends before " + f.keyword;
    case pdl_error::kind::bad_line:
      if (f.status < 0) return where + "the file is empty: expected a pdl header";
      return where + "field " + std::to_string(f.status) + " (columns " + std::to_string(f.status * 5 - 4) + "-" +
             std::to_string(f.status * 5) + ") has '" + f.text + "', not " +
             (f.status <= 13 ? "a whole number" : "a number");
    case pdl_error::kind::bad_grid:
      return where + f.text;
  }
  return where + "cannot be read";
}

}  // namespace

pdl_error::pdl_error(kind code, Fields fields)
    : std::runtime_error(describe(code, fields)), code_(code), fields_(std::move(fields)) {}

void read_pdl_header(const std::string& name, const std::string& path, PdlHeader& header) {
  LineReader in;
  open_pdl(name, path, in);
  header.opened = true;

  // The line buffer: line 1, then each keyword token and line read in turn. A file with
  // no line 1 leaves it blank, which the old layout then fails to read.
  std::string buffer;
  if (std::string_view first; in.next(first)) {
    buffer.assign(first.substr(0, line_buffer_length));
    header.lines = 1;
  }
  header.first_line = std::string(trim_right(buffer));
  header.layout = buffer.starts_with('#') ? PdlHeader::Layout::keyword : PdlHeader::Layout::columns;
  header.layout_known = true;

  if (header.layout == PdlHeader::Layout::keyword)
    KeywordLayout(name, in, buffer, header).read();
  else
    read_columns_layout(name, in, header);
}

}  // namespace vrenk
