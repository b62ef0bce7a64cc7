#pragma once
// Helpers shared by the tests: a fresh temporary directory per test, whole-file reads
// and writes, and running the built program in a project directory.
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.hpp"

namespace vrenk::test {

/// A temporary directory, removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  /// Writes a file below the directory (creating its parent directories); returns its path.
  std::filesystem::path write(const std::string& relative, std::string_view content) const;
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::string_view content);
std::vector<std::string> split_lines(const std::string& text);

/// A Run with its console captured, and optionally the debug files opened in `dir`.
struct CapturedRun {
  explicit CapturedRun(std::string keyboard = {}) : in(std::move(keyboard)), run(out, in) {}
  void open_debug_files(const std::filesystem::path& dir);
  std::string console() const { return out.str(); }
  std::ostringstream out;
  std::istringstream in;
  Run run;
};

/// The SOURCE_DATE_EPOCH of the program's runs in the tests, 2018-02-17 14:00:00 UTC: the
/// outputs' :CreationDate is then fixed, and output files compare whole.
inline constexpr const char* test_source_date_epoch = "1518876000";

/// Runs the program in `dir`; `stdin_text` is fed to its standard input. `environment`
/// holds shell assignments (VAR=value ...) for the program's environment; by default
/// SOURCE_DATE_EPOCH=`test_source_date_epoch`. `arguments` follow the program's name on its
/// command line, as the shell splits them.
struct ProgramResult {
  int exit_status = -1;
  std::string console;
};
ProgramResult run_program(const std::filesystem::path& dir, const std::string& stdin_text = {},
                          const std::string& environment = std::string("SOURCE_DATE_EPOCH=") + test_source_date_epoch,
                          const std::string& arguments = {});

/// Changes the working directory for the lifetime of the object.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& dir);
  ~ScopedCwd();
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace vrenk::test
