#include "fuzz_support.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace vrenk::fuzz {

namespace {

std::string make_work_dir() {
  std::string pattern = "/tmp/vrenk-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("vrenk fuzz: mkdtemp");
    std::abort();
  }
  return pattern;
}

void remove_work_dir() {
  std::error_code ignored;
  std::filesystem::remove_all(work_dir(), ignored);
}

}  // namespace

const std::string& work_dir() {
  // Never destroyed: the exit handler that removes the directory still needs its name.
  static const std::string* const dir = [] {
    auto* made = new std::string(make_work_dir());
    std::atexit(remove_work_dir);
    return made;
  }();
  return *dir;
}

std::string write_input(std::string_view name, std::string_view data) {
  std::string path = work_dir() + "/" + std::string(name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror("vrenk fuzz: open");
    std::abort();
  }
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) {
      std::perror("vrenk fuzz: write");
      std::abort();
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return path;
}

void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "vrenk fuzz: invariant broken at %s:%d: %s\n", file, line, what);
  std::abort();
}

}  // namespace vrenk::fuzz
