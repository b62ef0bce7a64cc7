/*
 * Reads a file descriptor into one growing buffer and hands out lines as views into it, tracking
 * file offsets so callers can come back to a line later. next and next_colon_line scan the
 * buffered bytes and call fill when they run out; fill slides the unread bytes to the front and
 * reads more; take_line cuts a line and advances begin_. A returned view points into buf_, so it
 * goes stale once fill moves or grows the bytes.
 */
#include "common/line_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/fatal.hpp"

namespace vrenk {

LineReader::~LineReader() { close(); }

bool LineReader::open(const std::string& path, int& error_code) {
  close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_code = errno;
    return false;
  }
  fd_ = fd;
  path_ = path;
  // The buffer keeps any larger size an earlier file grew it to.
  if (buf_.size() < block_size) buf_.resize(block_size);
  begin_ = end_ = 0;
  buf_offset_ = line_offset_ = 0;
  eof_ = false;
  error_code = 0;
  return true;
}

void LineReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool LineReader::fill() {
  if (eof_ || fd_ < 0) return false;
  // Keep the unread bytes, moved to the front.
  if (begin_ > 0) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    // Sliding keeps buf_offset_ + begin_ equal to the file offset of the next unread byte.
    buf_offset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buf_.size()) {
    if (buf_.size() >= max_line)
      throw file_error(path_, "a line longer than " + std::to_string(max_line) + " characters");
    // Growth happens only when one unfinished line fills the whole buffer; doubling stops with an
    // error once max_line is reached.
    buf_.resize(buf_.size() * 2);
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
    if (n > 0) {
      end_ += static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    throw file_error(path_, std::strerror(errno));
  }
}

std::string_view LineReader::take_line(std::size_t end) {
  line_offset_ = buf_offset_ + begin_;
  std::size_t stop = end;
  // For "ab\r\n" the newline is at index 3, stop becomes 2 and the line is "ab".
  if (stop > begin_ && buf_[stop - 1] == '\r') --stop;
  std::string_view line(buf_.data() + begin_, stop - begin_);
  // At the end of the file there is no newline to step over, so begin_ stops at end_.
  begin_ = end < end_ ? end + 1 : end;
  return line;
}

bool LineReader::next(std::string_view& line) {
  std::size_t scanned = begin_;
  for (;;) {
    const void* nl = std::memchr(buf_.data() + scanned, '\n', end_ - scanned);
    if (nl != nullptr) {
      line = take_line(static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.data()));
      return true;
    }
    const std::size_t pending = end_ - begin_;
    if (!fill()) {
      if (end_ == begin_) return false;
      line = take_line(end_);  // last line without its newline
      return true;
    }
    // The bytes already searched are not searched again; pending counts them, measured before fill
    // moved them to the front.
    scanned = begin_ + pending;
  }
}

bool LineReader::next_colon_line(std::string_view& line) {
  std::size_t scanned = begin_;
  for (;;) {
    const char* base = buf_.data();
    const void* hit = std::memchr(base + scanned, ':', end_ - scanned);
    if (hit != nullptr) {
      const auto colon = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
      // Start of the colon's line, and whether only blanks and tabs stand before it.
      std::size_t start = colon;
      bool first_on_line = true;
      while (start > begin_ && base[start - 1] != '\n') {
        if (base[start - 1] != ' ' && base[start - 1] != '\t') first_on_line = false;
        --start;
      }
      if (first_on_line) {
        begin_ = start;
        return next(line);
      }
      // Skip the rest of this line.
      const void* nl = std::memchr(base + colon, '\n', end_ - colon);
      if (nl != nullptr) {
        begin_ = static_cast<std::size_t>(static_cast<const char*>(nl) - base) + 1;
        scanned = begin_;
        continue;
      }
      // Keeping begin_ at the line's start makes fill preserve the whole line while the search for
      // a later colon goes on.
      begin_ = start;  // the line continues beyond the buffer: keep it whole
      scanned = colon + 1;
    } else {
      // No colon in the buffer: drop every complete line, keep the last partial one.
      const auto* last_nl = static_cast<const char*>(::memrchr(base + begin_, '\n', end_ - begin_));
      if (last_nl != nullptr) begin_ = static_cast<std::size_t>(last_nl - base) + 1;
      scanned = end_;
    }
    const std::size_t kept = scanned - begin_;
    if (!fill()) {
      begin_ = end_;
      return false;
    }
    scanned = begin_ + kept;
  }
}

void LineReader::seek(std::uint64_t offset) {
  if (fd_ < 0) return;
  // An offset still inside the buffer only moves begin_, with no system call, so going back to a
  // recent line_offset reuses the buffered bytes.
  if (offset >= buf_offset_ && offset <= buf_offset_ + end_) {
    begin_ = static_cast<std::size_t>(offset - buf_offset_);
    return;
  }
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) throw file_error(path_, std::strerror(errno));
  buf_offset_ = offset;
  begin_ = end_ = 0;
  eof_ = false;
}

}  // namespace vrenk
