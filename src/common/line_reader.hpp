#pragma once
// Reads a text file line by line in large blocks. A line ends at LF; a CR right
// before the LF is not part of it, and the last line may lack its LF. Lines may be
// long (a data row of a wide grid): the buffer grows up to `max_line` characters.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_buffer.hpp"

namespace vrenk {

class LineReader {
 public:
  static constexpr std::size_t block_size = file_buffer_bytes;
  static constexpr std::size_t max_line = std::size_t{64} << 20;

  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  /// Opens the file for reading; on failure returns false with the system's error code.
  bool open(const std::string& path, int& error_code);
  void close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  /// The next line, valid until the next call. False at the end of the file.
  /// Throws `file_error` on a read error or a line longer than `max_line`.
  bool next(std::string_view& line);
  /// File offset of the first character of the line last returned by `next`.
  std::uint64_t line_offset() const { return line_offset_; }
  /// File offset of the first byte not yet returned.
  std::uint64_t position() const { return buf_offset_ + begin_; }
  /// Continues reading at `offset` (a value from `line_offset`, or 0 for the start).
  void seek(std::uint64_t offset);

  /// Advances to the next line whose first non-blank, non-tab character is ':' and returns
  /// it (as `next` would). Lines in between are skipped without being split, which lets the
  /// grid readers scan data sections at close to memory speed.
  bool next_colon_line(std::string_view& line);

 private:
  bool fill();  // reads more data after the buffered bytes; false at end of file
  std::string_view take_line(std::size_t end);

  int fd_ = -1;
  std::string path_;
  ByteBuffer buf_;
  std::size_t begin_ = 0;  // first unread byte in buf_
  std::size_t end_ = 0;    // end of buffered bytes
  std::uint64_t buf_offset_ = 0;  // file offset of buf_[0]
  std::uint64_t line_offset_ = 0;
  bool eof_ = false;
};

}  // namespace vrenk
