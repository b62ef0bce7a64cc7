#pragma once
// Running vrenk_convert and the NetCDF tools (ncgen, ncdump, cdo) from the tests, and
// reading r2c files back through the converter's own frame reader.
#include <filesystem>
#include <string>
#include <vector>

#include "common/run_state.hpp"

namespace vrenk::test {

struct CommandResult {
  int exit_status = -1;
  std::string out;
  std::string err;
};

/// Runs a shell command in `dir`, standard output and error captured apart.
CommandResult run_command(const std::filesystem::path& dir, const std::string& command);

/// The command line of the built converter followed by `args`.
std::string convert_command(const std::string& args);

/// One frame of an r2c file as vrenk's reader reads it.
struct ReadFrame {
  FrameStamp stamp;
  std::vector<float> values;
};
std::vector<ReadFrame> read_all_frames(const std::filesystem::path& r2c);

/// The file's text without its ":CreationDate" line (the only line that changes with the clock).
std::string without_creation_date(const std::filesystem::path& path);

/// Whether `text` holds `line` as one whole line, leading and trailing blanks ignored.
bool has_line(const std::string& text, const std::string& line);

}  // namespace vrenk::test
