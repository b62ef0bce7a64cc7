/*
 * Gives the tests throwaway directories and whole-file I/O that throws on failure, and runs the
 * built program through the shell in a project directory. TempDir and ScopedCwd are scope guards
 * whose destructors ignore errors, so cleanup cannot throw during unwinding. run_program writes
 * its input and console files inside the project and deletes them once read, so a test sees the
 * project as the program left it.
 */
#include "support/test_support.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace vrenk::test {

TempDir::TempDir() {
  // mkdtemp fills in the trailing XXXXXX in place, so the string's own buffer is passed and then
  // holds the name of the directory it made.
  std::string pattern = (std::filesystem::temp_directory_path() / "vrenk-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // A destructor must not throw, so the error_code overload is used and any failure to remove is
  // ignored.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& relative, std::string_view content) const {
  // relative must be relative: joining an absolute path replaces path_.
  const std::filesystem::path target = path_ / relative;
  std::filesystem::create_directories(target.parent_path());
  write_file(target, content);
  return target;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, std::string_view content) {
  // trunc replaces any existing file. The stream state is checked after the write, so a failed
  // open or a failed write both throw.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Lines split on '\n' only, and any '\r' is kept. A trailing newline adds no empty line, so
// "a\nb\n" and "a\nb" both give two lines, while a blank line in the middle stays as an empty
// string.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string current;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

void CapturedRun::open_debug_files(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "debug");
  int error_code = 0;
  // Both opens share one error_code; if the first fails, the second is never tried.
  if (!run.debug_log.open((dir / "debug/vrenk_debug.txt").string(), error_code) ||
      !run.daily_vs_hrly.open((dir / "debug/vrenk_daily_vs_hrly.txt").string(), error_code))
    throw std::runtime_error("cannot open debug files");
}

ProgramResult run_program(const std::filesystem::path& dir, const std::string& stdin_text,
                          const std::string& environment, const std::string& arguments) {
  const std::filesystem::path input = dir / ".stdin";
  const std::filesystem::path output = dir / ".console";
  write_file(input, stdin_text);
  // `env -u` first, so that a SOURCE_DATE_EPOCH of the caller's shell never leaks in.
  const std::string command = "cd '" + dir.string() + "' && env -u SOURCE_DATE_EPOCH " + environment + " '" +
                              VRENK_BINARY + "' " + arguments + " < .stdin > .console 2>&1";
  const int status = std::system(command.c_str());
  ProgramResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.console = read_file(output);
  // The input and console files are removed only after the console is read, so they never show up
  // among the project's outputs.
  std::filesystem::remove(input);
  std::filesystem::remove(output);
  return result;
}

// previous_ is taken in the initializer, before the change, so the destructor can go back. If dir
// cannot be entered the constructor throws, and no destructor runs.
ScopedCwd::ScopedCwd(const std::filesystem::path& dir) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedCwd::~ScopedCwd() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace vrenk::test
