#include "grid/pdl_reader.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/free_line.hpp"
#include "common/line_reader.hpp"
#include "common/number_format.hpp"
#include "common/number_parse.hpp"
#include "common/text.hpp"

namespace vrenk {

namespace {

constexpr std::size_t line_buffer_length = 20;  // line reads and keyword tokens
constexpr std::size_t value_length = 10;        // projection, ellipsoid, first value

// The reads of the new layout, in the manner of list-directed input: every read starts on
// a new line; a token read takes tokens separated by blanks, tabs or commas and goes on to
// the following lines (passing blank lines) until it has what it needs; a line read takes
// the next line whole, blank or not.
class HeaderReads {
 public:
  explicit HeaderReads(LineReader& in) : in_(in) {}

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
    out.assign(next.substr(0, line_buffer_length));
    return true;
  }

 private:
  static constexpr const char* separators = " ,\t";
  LineReader& in_;
  std::string line_;
  std::size_t pos_ = 0;
  bool in_line_ = false;
};

[[noreturn]] void new_layout_failed(Run& run, int message_number) {
  const std::string what = "Problems reading line " + std::to_string(message_number) + " in file: ";
  fatal(run.console, {free_line(what, run.fln[3]), "", "Program aborted in inpgrd @ 1356"});
}

// A keyword in 20 columns, the start of most echo lines.
std::string keyword_column(const std::string& keyword) { return pad_right(keyword, line_buffer_length); }

void read_new_layout(Run& run, LineReader& in, std::string& buffer, std::int32_t& ixr, std::int32_t& iyr) {
  const std::string& name = run.fln[3];
  GridDefinition& grid = run.pdl_grid;
  OutputFile& debug = run.debug_log;

  run.console.line(free_line("New format ", first_chars(name, 30), " pdl file found"));
  run.console.line("Please look in ???_info.txt for error hints");
  run.console.empty();
  debug.line(" ");
  debug.line(free_line("Echo data from    ", first_chars(name, 40)));
  debug.line(" ");

  HeaderReads reads(in);
  std::string token;
  // Each token read begins with a keyword, which is echoed but never examined.
  auto keyword = [&] {
    reads.begin();
    if (!reads.token(token)) return false;
    buffer = token.substr(0, line_buffer_length);
    return true;
  };
  auto text_value = [&](std::string& field) {
    if (!reads.token(token)) return false;
    field = token.substr(0, value_length);
    return true;
  };
  auto integer_value = [&](std::int32_t& field) {
    if (!reads.token(token)) return false;
    const std::optional<std::int32_t> value = parse_integer(token);
    if (value) field = *value;
    return value.has_value();
  };
  auto real_value = [&](float& field) {
    if (!reads.token(token)) return false;
    const std::optional<float> value = parse_real(token);
    if (value) field = *value;
    return value.has_value();
  };
  // The echo line is written whether or not the read succeeded, so that the log shows
  // how far the header was understood.
  auto finish = [&](bool ok, const std::string& echo, int message_number) {
    debug.line(echo);
    if (!ok) new_layout_failed(run, message_number);
  };
  auto real_echo = [&](float value) {
    std::string echo = keyword_column(buffer);
    append_fixed(echo, value, 12, 3);
    return echo;
  };
  auto integer_echo = [&](std::int32_t value, int width) {
    std::string echo = keyword_column(buffer);
    append_int(echo, value, width);
    return echo;
  };

  std::string first_value;
  bool ok = keyword() && text_value(first_value);
  finish(ok, free_line(std::string(trim_right(buffer)), first_value), 2);

  ok = keyword() && text_value(grid.projection);
  finish(ok, keyword_column(buffer) + pad_right(grid.projection, value_length), 5);

  ok = keyword() && text_value(grid.ellipsoid);
  finish(ok, keyword_column(buffer) + pad_right(grid.ellipsoid, value_length), 6);

  // Only a projection written with the capitals UTM has a zone value.
  if (grid.projection.starts_with("UTM")) {
    ok = keyword() && integer_value(grid.zone);
  } else {
    grid.zone = 0;
    ok = keyword();
  }
  finish(ok, integer_echo(grid.zone, 10), 7);

  ok = reads.line(buffer);
  finish(ok, keyword_column(buffer), 8);

  ok = keyword() && real_value(grid.xorigin);
  finish(ok, real_echo(grid.xorigin), 9);
  ok = keyword() && real_value(grid.yorigin);
  finish(ok, real_echo(grid.yorigin), 9);

  ok = keyword();
  finish(ok, keyword_column(buffer), 10);

  ok = keyword() && integer_value(grid.xcount);
  finish(ok, integer_echo(grid.xcount, 12), 11);
  ok = keyword() && integer_value(grid.ycount);
  finish(ok, integer_echo(grid.ycount, 12), 12);

  ok = keyword() && real_value(grid.xdelta);
  finish(ok, real_echo(grid.xdelta), 13);
  ok = keyword() && real_value(grid.ydelta);
  finish(ok, real_echo(grid.ydelta), 14);

  debug.line(free_line("Finished reading header ", first_chars(name, 40)));

  ok = reads.line(buffer);
  finish(ok, keyword_column(buffer), 26);

  ixr = grid.xcount;
  iyr = grid.ycount;
}

// The old layout: line 1 in fifteen fields of five columns, 13 integers and two reals.
struct OldHeader {
  std::array<std::int32_t, 13> whole{};  // fields 1 to 13
  std::array<float, 2> minutes{};        // fields 14 and 15: spacings in minutes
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

// Reads the old header line. Returns 0, -1 when the file has no line 1, or the number of
// the first field that is not a number (the fields after it stay 0).
int read_old_header(LineReader& in, OldHeader& header) {
  std::string_view line;
  if (!in.next(line)) return -1;
  for (std::size_t field = 1; field <= 13; ++field) {
    const std::optional<std::int32_t> value = old_integer(old_field_text(line, field));
    if (!value) return static_cast<int>(field);
    header.whole[field - 1] = *value;
  }
  for (std::size_t field = 14; field <= 15; ++field) {
    const std::optional<float> value = old_real(old_field_text(line, field));
    if (!value) return static_cast<int>(field);
    header.minutes[field - 14] = *value;
  }
  return 0;
}

[[noreturn]] void bad_old_header(Run& run, const std::string& what) {
  fatal(run.console, {"ERROR in pdl file " + run.fln[3] + ": " + what, "Program aborted in inpgrd: bad grid header"});
}

// One count of the old layout: trunc(extent / spacing) + 1, divided in single precision.
// A spacing of 0, a maximum below its minimum or a count beyond the 32-bit range would
// give no usable grid, so the run stops and names the field.
std::int32_t old_count(Run& run, std::int32_t minimum, std::int32_t maximum, float spacing, const std::string& axis,
                       const std::string& spacing_field) {
  if (spacing == 0.0f) bad_old_header(run, axis + " spacing (" + spacing_field + ") is 0");
  if (maximum < minimum) bad_old_header(run, axis + " maximum below " + axis + " minimum");
  const float cells = static_cast<float>(maximum - minimum) / spacing;
  // 2147483647.0f rounds to 2^31, so every truncated value below it leaves room for the + 1.
  if (!(std::isfinite(cells) && cells > -2147483647.0f && cells < 2147483647.0f))
    bad_old_header(run, axis + " spacing (" + spacing_field + ") gives a count out of range");
  return static_cast<std::int32_t>(cells) + 1;
}

void read_old_layout(Run& run, LineReader& in, std::int32_t& ixr, std::int32_t& iyr) {
  const std::string& name = run.fln[3];
  OutputFile& debug = run.debug_log;

  in.seek(0);
  run.console.line(free_line("New format ", name, " pdl file NOT found"));
  run.console.line("Please look in ???_info.txt for error hints");
  run.console.empty();
  debug.line("Old format found");
  debug.line("");

  OldHeader header;
  const int status = read_old_header(in, header);
  const auto& f = header.whole;  // f[0] is field 1
  std::string echo;
  for (std::int32_t value : f) append_int(echo, value, 5);
  for (float value : header.minutes) append_fixed(echo, value, 5, 1);
  debug.line(echo);

  run.console.line(free_line("fln(3)= ", name));
  run.console.line(free_line("iostat= ", status));
  run.console.empty();
  if (status != 0)
    fatal(run.console,
          {free_line(" Problem reading ", name), " The above line = values found", "Program aborted in inpgrd @ 235"});

  std::string fields;
  if (f[0] > 0) {
    for (std::size_t i = 0; i < 5; ++i) append_int(fields, f[i], 5);
    debug.line(fields);
    const auto step = static_cast<float>(f[0]);
    const std::int32_t columns = old_count(run, f[3], f[4], step, "x", "field 1");
    const std::int32_t rows = old_count(run, f[1], f[2], step, "y", "field 1");
    ixr = columns;
    iyr = rows;
  } else {
    // Degrees and minutes, counted in minutes.
    for (std::size_t i = 5; i < 13; ++i) append_int(fields, f[i], 5);
    append_fixed(fields, header.minutes[0], 8, 1);
    append_fixed(fields, header.minutes[1], 8, 1);
    debug.line(fields);
    const std::int32_t y_minimum = f[5] * 60 + f[6];
    const std::int32_t y_maximum = f[7] * 60 + f[8];
    const std::int32_t x_minimum = f[9] * 60 + f[10];
    const std::int32_t x_maximum = f[11] * 60 + f[12];
    const std::int32_t columns = old_count(run, x_minimum, x_maximum, header.minutes[1], "x", "field 15");
    const std::int32_t rows = old_count(run, y_minimum, y_maximum, header.minutes[0], "y", "field 14");
    ixr = columns;
    iyr = rows;
  }
}

void open_pdl(Run& run, LineReader& in) {
  const std::string& name = run.fln[3];
  const std::string path = native_path(name);
  int error_code = 0;
  if (in.open(path, error_code)) {
    // A directory opens on this platform but cannot be read as a file.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    in.close();
    error_code = EISDIR;
  }
  if (error_code == ENOENT)
    fatal(run.console,
          {free_line(" file ", first_chars(name, 40), " not found   ios=", error_code),
           "It looks like there was no kvdm.pdl file", "If you have already run kvd.exe, you need to rename",
           "new.pdl to kvdm.pdl (where kvdm = your basin nime)", "program aborted in inpgrd @40"});
  fatal(run.console, {" problems opening pdl file ", first_chars(name, 72), free_line(" ios=", error_code),
                      free_line(" filename =", first_chars(name, 40)), "program aborted in inpgrd @ 44"});
}

}  // namespace

void inpgrd(Run& run, std::int32_t& ixr, std::int32_t& iyr, std::int32_t ng) {
  const std::string& name = run.fln[3];
  OutputFile& debug = run.debug_log;

  LineReader in;
  open_pdl(run, in);
  debug.line(free_line("Opened ", first_chars(name, 50)));

  // The line buffer: line 1, then each keyword token and line read in turn. A file with
  // no line 1 leaves it blank, which the old layout then fails to read.
  std::string buffer;
  if (std::string_view first; in.next(first)) buffer.assign(first.substr(0, line_buffer_length));

  run.console.empty();
  const std::string first_line = free_line("First line pdl file =  ", std::string(trim_right(buffer)));
  debug.line(first_line);
  run.console.line(first_line);

  if (buffer.starts_with('#'))
    read_new_layout(run, in, buffer, ixr, iyr);
  else
    read_old_layout(run, in, ixr, iyr);

  std::string counts = "iyr=";
  append_int(counts, iyr, 5);
  counts += "  ixr=";
  append_int(counts, ixr, 5);
  debug.line(counts);

  debug.line("finished reading the pdl file header");
  run.console.line("finished reading the pdl file header");
  run.console.empty();
  run.console.line(free_line("ng=", ng));

  in.close();
  debug.line(free_line("closed unit 33, file name:  ", first_chars(name, 30)));
  debug.line("");
  debug.line(std::string(47, '-'));
  debug.line("");
  run.console.empty();
}

}  // namespace vrenk
