/*
 * Buffers text bound for a file and writes it out with write calls that retry after interrupts and
 * partial writes. write copies into the buffer or, for text larger than the whole buffer, drains
 * and writes it directly; reserve hands out room to fill in place; drain empties the buffer, and
 * close drains and then closes, reporting failures as file_error.
 */
#include "common/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/fatal.hpp"

namespace vrenk {

namespace {

// Writes all bytes; returns 0 or the error code.
int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // After a short write the loop goes on with the bytes not yet written.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

OutputFile::~OutputFile() {
  // A destructor must not throw, so a failure in this last write is dropped; only close reports
  // it.
  flush_quietly();
  if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::open(const std::string& path, int& error_code) {
  if (fd_ >= 0) close();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error_code = errno;
    return false;
  }
  fd_ = fd;
  path_ = path;
  if (buf_.size() < buffer_size) buf_.resize(buffer_size);
  used_ = 0;
  error_code = 0;
  return true;
}

void OutputFile::drain() {
  if (used_ == 0) return;
  const std::size_t n = used_;
  // used_ is cleared before writing, so after a failed write the same bytes are not written again
  // by a later flush or the destructor.
  used_ = 0;
  if (fd_ < 0) throw file_error(path_, "the file is not open");
  if (const int err = write_all(fd_, buf_.data(), n); err != 0) throw file_error(path_, std::strerror(err));
}

void OutputFile::not_open() const { throw file_error(path_, "the file is not open"); }

void OutputFile::write(std::string_view text) {
  if (fd_ < 0) not_open();
  if (text.empty()) return;  // an empty view may carry no address, which memcpy must not get
  if (text.size() > buf_.size() - used_) {
    drain();
    if (text.size() > buf_.size()) {
      if (fd_ < 0) throw file_error(path_, "the file is not open");
      if (const int err = write_all(fd_, text.data(), text.size()); err != 0)
        throw file_error(path_, std::strerror(err));
      return;
    }
  }
  std::memcpy(buf_.data() + used_, text.data(), text.size());
  used_ += text.size();
}

char* OutputFile::reserve(std::size_t n) {
  if (fd_ < 0) not_open();
  if (n > buf_.size() - used_) {
    drain();
    // A request larger than the whole buffer grows it, so the room handed out is one piece.
    if (n > buf_.size()) buf_.resize(n);
  }
  return buf_.data() + used_;
}

void OutputFile::flush() { drain(); }

void OutputFile::close() {
  if (fd_ < 0) return;
  try {
    drain();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw file_error(path_, std::strerror(errno));
}

void OutputFile::flush_quietly() noexcept {
  if (fd_ >= 0 && used_ > 0) write_all(fd_, buf_.data(), used_);
  used_ = 0;
}

}  // namespace vrenk
