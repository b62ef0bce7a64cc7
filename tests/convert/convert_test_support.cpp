/*
 * Test helpers that run a shell command in a scratch directory with its output captured through
 * files there, build the converter's command line, read every frame of an r2c file back through
 * r2c::Reader, and compare text line by line with the creation date or surrounding blanks left
 * out.
 */
#include "convert/convert_test_support.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

#include "r2c/r2c.hpp"
#include "support/test_support.hpp"

namespace vrenk::test {

CommandResult run_command(const std::filesystem::path& dir, const std::string& command) {
  const std::filesystem::path out = dir / ".out";
  const std::filesystem::path err = dir / ".err";
  // Standard input is /dev/null, so a command that reads it gets end of file at once instead of
  // waiting.
  const std::string line = "cd '" + dir.string() + "' && " + command + " </dev/null >.out 2>.err";
  const int status = std::system(line.c_str());
  CommandResult result;
  // A command ended by a signal gives -1, apart from any exit status 0 to 255.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_file(out);
  result.err = read_file(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

std::string convert_command(const std::string& args) {
  return std::string("'") + VRENK_TOOLS_DIR + "/convert/vrenk_convert' " + args;
}

std::vector<ReadFrame> read_all_frames(const std::filesystem::path& r2c) {
  r2c::Reader reader = r2c::Reader::open(r2c.string());
  std::vector<ReadFrame> frames;
  while (const auto read = reader.next())
    frames.push_back(ReadFrame{read->stamp, std::vector<float>(read->values.begin(), read->values.end())});
  return frames;
}

std::string without_creation_date(const std::filesystem::path& path) {
  std::istringstream in(read_file(path));
  std::string text, line;
  while (std::getline(in, line))
    if (line.rfind(":CreationDate", 0) != 0) text += line + "\n";
  return text;
}

bool has_line(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    const std::size_t first = l.find_first_not_of(" \t");
    const std::size_t last = l.find_last_not_of(" \t");
    // last is found whenever first is, so the length is the trimmed span; a line of only blanks
    // matches nothing.
    if (first != std::string::npos && l.substr(first, last - first + 1) == line) return true;
  }
  return false;
}

}  // namespace vrenk::test
