/*
 * Turns error fields into messages and finds line numbers for error paths. The error constructor
 * passes its fields through `describe`, which picks one sentence per kind. Most sentences begin
 * with the file and, when the line number is above 0, the line. `missing_word` names what a
 * keyword lacks from what stands after it on the line. `line_number_at` counts newlines before a
 * byte offset with POSIX `open` and `read`.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "common/keyword_line.hpp"
#include "common/text.hpp"
#include "r2c/detail/values.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::r2c {

namespace {

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '\'';
  out += text;
  out += '\'';
  return out;
}

// "grid.r2c, line 10" or "grid.r2c".
std::string where(const error::Fields& f) {
  return f.line_number > 0 ? f.file + ", line " + std::to_string(f.line_number) : f.file;
}

// What a keyword lacks when its words run out.
std::string missing_word(const error::Fields& f) {
  std::string keyword = f.keyword;
  lower_case(keyword);
  // The value is the line after the keyword's length, trimmed; `min` keeps `substr` in range. For
  // ":FileType r2c" the value is "r2c", giving "':FileType' has no format after 'r2c'". The
  // keyword is compared in lower case, so ":FILETYPE" matches as well, while the message quotes it
  // as written.
  const std::string_view value = trim(std::string_view(f.line).substr(std::min(f.keyword.size(), f.line.size())));
  if (value.empty()) return quoted(f.keyword) + " has no value";
  if (keyword == ":filetype") return quoted(f.keyword) + " has no format after " + quoted(value);
  if (keyword == ":attributename") return quoted(f.keyword) + " has no name after its number " + quoted(value);
  return quoted(f.keyword) + " lacks a word after " + quoted(value);
}

std::string describe(const error::Fields& f) {
  using kind = error::kind;
  switch (f.code) {
    case kind::not_found:
      return f.file + ": no such file";
    case kind::cannot_open:
      return f.file + ": cannot be read (it is no regular file, or may not be opened)";
    case kind::header_ends:
      return f.file + " ends inside its header, at line " + std::to_string(f.line_number);
    case kind::missing_value:
      return where(f) + ": " + missing_word(f);
    case kind::wrong_file_type:
      return where(f) + ": " + quoted(f.keyword) + " names the type " + quoted(f.text) + ", not 'r2c'";
    case kind::bad_file_format:
      return where(f) + ": " + quoted(f.keyword) + " names the format " + quoted(f.text) + ", not 'ascii' or 'binary'";
    case kind::bad_attribute_number:
      return where(f) + ": " + quoted(f.keyword) + " has " + quoted(f.text) + ", not a whole number";
    case kind::bad_number:
      return where(f) + ": " + quoted(f.keyword) + " has " + quoted(f.text) + ", not " +
             (f.whole_number ? "a whole number" : "a number");
    case kind::bad_frame_line:
      return where(f) + ": " + quoted(trim_right(f.line)) +
             " is no frame line: it needs a frame number, a step and a time stamp \"year/month/day hour:minute\"";
    case kind::count_failed:
      return f.file + ": a read failed while its frame lines were counted, after " + std::to_string(f.frames_counted) +
             " of them (the last line read: " + quoted(trim_right(f.line)) + ")";
    case kind::grid_beyond_file:
      return f.file + " declares a grid of " + std::to_string(f.rows) + " rows x " + std::to_string(f.cols) +
             " columns, more values than its " + std::to_string(f.file_size) + " characters can hold";
    case kind::no_memory:
      return f.file + ": no memory for frames of " + std::to_string(f.rows) + " rows x " + std::to_string(f.cols) +
             " columns";
    case kind::bad_row: {
      const std::string place = "row " + std::to_string(f.row) + " of frame " + std::to_string(f.frame) + ", value " +
                                std::to_string(f.value);
      // For `bad_row`, a line number of 0 means the file ended inside the row, not that a token
      // failed to convert.
      if (f.line_number == 0)
        return f.file + ": the file ends inside " + place + " (frame " + std::to_string(f.frame) + " is cut short)";
      return where(f) + ": " + place + ", " + quoted(f.text) + ", is not a number";
    }
  }
  // For a code the switch does not name, the message is the file name alone.
  return f.file;
}

}  // namespace

// `what()` is fixed here, so a message follows a change to the fields only when a new error is
// built from them.
error::error(Fields fields) : std::runtime_error(describe(fields)), fields_(std::move(fields)) {}

namespace detail {

std::int64_t line_number_at(const std::string& path, std::uint64_t offset) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  // A buffer of 1 MiB (2^20 bytes) keeps the count to few reads for a large offset.
  std::vector<char> block(std::size_t{1} << 20);
  std::int64_t ends = 0;
  std::uint64_t done = 0;
  while (done < offset) {
    // Each read is capped at what remains before `offset`, so newlines at or after it are never
    // counted.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), offset - done));
    const ssize_t got = ::read(fd, block.data(), want);
    // On a read failure or an early end, the newlines counted so far still give a line number.
    if (got <= 0) break;
    ends += std::count(block.data(), block.data() + got, '\n');
    done += static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  return ends + 1;
}

}  // namespace detail

}  // namespace vrenk::r2c
