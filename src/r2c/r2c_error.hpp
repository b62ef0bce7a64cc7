#pragma once
// The one error of the r2c library: what went wrong, in which file, on which line, with the
// offending text, and the message lines that the suite prints for it. A program prints the
// lines; a tool decides by the fields. Nobody needs to read printed text back.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrenk {

class r2c_error : public std::runtime_error {
 public:
  enum class kind {
    not_found,         // no file of that name
    cannot_open,       // it exists but cannot be opened for reading, or is no regular file
    header_ends,       // the file ends inside its header
    bad_header_line,   // a header keyword whose value cannot be taken
    bad_value,         // a number in a header or frame line that is not one
    scan_failed,       // a read failed while the frame lines were counted
    bad_frame_line,    // a ":Frame" line that cannot be taken apart
    grid_beyond_file,  // the header declares more values than the file has characters
    no_memory,         // the frame buffers cannot be had
    bad_row,           // a data row that cannot be read: a value that is no number, or the end of the file
  };

  /// `lines`: the message lines as printed; `what()` is them joined by new lines.
  r2c_error(kind code, std::string file, std::vector<std::string> lines);

  kind code() const { return code_; }
  /// The file's name as the caller gave it for messages.
  const std::string& file() const { return file_; }
  /// The line of the file where the fault is, from 1; 0 where no line can be named (a file
  /// that cannot be opened, a failed read, a lack of memory).
  std::int64_t line_number() const { return line_number_; }
  /// The offending text: the line, or for a value the value; empty at the end of the file.
  const std::string& text() const { return text_; }
  const std::vector<std::string>& lines() const { return lines_; }
  /// For `bad_row`: the frame (in file order, from 1), its row and the value of that row
  /// (from 1) that could not be read.
  std::int64_t frame() const { return frame_; }
  std::int32_t row() const { return row_; }
  std::int64_t value() const { return value_; }

  /// The same error told in other lines: a program's own message for it.
  r2c_error with_lines(std::vector<std::string> lines) const;

  r2c_error& at(std::int64_t line_number, std::string text) {
    line_number_ = line_number;
    text_ = std::move(text);
    return *this;
  }
  r2c_error& in_row(std::int64_t frame, std::int32_t row, std::int64_t value) {
    frame_ = frame;
    row_ = row;
    value_ = value;
    return *this;
  }

 private:
  kind code_;
  std::string file_;
  std::int64_t line_number_ = 0;
  std::string text_;
  std::vector<std::string> lines_;
  std::int64_t frame_ = 0;
  std::int32_t row_ = 0;
  std::int64_t value_ = 0;
};

/// The number of the line that begins at byte `offset` of the file at `path`: one more than
/// the line ends before it. Reads the file up to there; 0 when it cannot be read. Only
/// error paths count lines: the reading paths do not pay for it.
std::int64_t line_number_at(const std::string& path, std::uint64_t offset);

}  // namespace vrenk
