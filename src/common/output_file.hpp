#pragma once
// A text file written through one large buffer. Write errors (disk full, a path that
// names a directory, an I/O error) throw `file_error`, so no short file is left behind
// without a message.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/byte_buffer.hpp"

namespace vrenk {

class OutputFile {
 public:
  static constexpr std::size_t buffer_size = file_buffer_bytes;

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  /// Creates the file or rewrites it from its start; false with the system's error code.
  bool open(const std::string& path, int& error_code);
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  void write(std::string_view text);
  void line(std::string_view text) {
    write(text);
    put('\n');
  }
  void put(char c) {
    if (used_ == buf_.size()) {
      drain();
      if (buf_.empty()) not_open();
    }
    buf_[used_++] = c;
  }
  /// Room for `n` characters to be formatted in place; `commit` tells how many were used.
  char* reserve(std::size_t n);
  void commit(std::size_t n) { used_ += n; }
  /// Characters that fit in the buffer after those written so far, before it is written out.
  std::size_t room_left() const { return buf_.size() - used_; }

  void flush();
  /// Flushes and closes; throws `file_error` when either fails.
  void close();
  /// Flushes as far as possible, for the stop path; never throws.
  void flush_quietly() noexcept;

 private:
  void drain();
  [[noreturn]] void not_open() const;

  int fd_ = -1;
  std::string path_;
  ByteBuffer buf_;
  std::size_t used_ = 0;
};

}  // namespace vrenk
