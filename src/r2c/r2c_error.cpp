/*
 * Builds the library's error: its message lines joined become what(), with_lines retells an error
 * while keeping every location field, and line_number_at turns a byte offset into a line number.
 */
#include "r2c/r2c_error.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vrenk {

namespace {

// Lines are joined by single new lines with none after the last, so an empty list gives an empty
// text.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

r2c_error::r2c_error(kind code, std::string file, std::vector<std::string> lines)
    : std::runtime_error(joined(lines)), code_(code), file_(std::move(file)), lines_(std::move(lines)) {}

r2c_error r2c_error::with_lines(std::vector<std::string> lines) const {
  r2c_error told(code_, file_, std::move(lines));
  told.line_number_ = line_number_;
  told.text_ = text_;
  told.frame_ = frame_;
  told.row_ = row_;
  told.value_ = value_;
  return told;
}

std::int64_t line_number_at(const std::string& path, std::uint64_t offset) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  std::vector<char> block(std::size_t{1} << 20);
  std::int64_t ends = 0;
  std::uint64_t done = 0;
  while (done < offset) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), offset - done));
    const ssize_t got = ::read(fd, block.data(), want);
    if (got <= 0) break;
    ends += std::count(block.data(), block.data() + got, '\n');
    done += static_cast<std::uint64_t>(got);
  }
  ::close(fd);
  return ends + 1;
}

}  // namespace vrenk
