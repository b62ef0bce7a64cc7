#include "fuzz_support.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace vrenk::fuzz {

namespace {

[[noreturn]] void system_error(const char* what) {
  std::perror(what);
  std::abort();
}

// The descriptors of the memory files by name. libFuzzer calls the target without any
// context of ours, so the table lives for the whole process; it is never destroyed, as
// the files are needed up to the last input.
std::map<std::string, int, std::less<>>& memory_files() {
  static auto* const files = new std::map<std::string, int, std::less<>>();
  return *files;
}

int memory_file(std::string_view name) {
  auto& files = memory_files();
  if (const auto found = files.find(name); found != files.end()) return found->second;
  const std::string file_name(name);
  const int fd = ::memfd_create(file_name.c_str(), MFD_CLOEXEC);
  if (fd < 0) system_error("vrenk fuzz: memfd_create");
  files.emplace(file_name, fd);
  return fd;
}

}  // namespace

std::string write_input(std::string_view name, std::string_view data) {
  const int fd = memory_file(name);
  if (::ftruncate(fd, 0) != 0) system_error("vrenk fuzz: ftruncate");
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (n <= 0) system_error("vrenk fuzz: write");
    done += static_cast<std::size_t>(n);
  }
  // Every open of this path is a new open file description, reading from the start.
  return "/proc/self/fd/" + std::to_string(fd);
}

void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "vrenk fuzz: invariant broken at %s:%d: %s\n", file, line, what);
  std::abort();
}

}  // namespace vrenk::fuzz
