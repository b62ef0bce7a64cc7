#pragma once
// The single way a run stops on a fatal condition: the message lines go to the
// console, then `fatal_stop` unwinds to the top of the run, which flushes every
// open file and ends the run with exit status 1.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vrenk {

class Console;

/// Thrown after the message lines have been written; caught only at the top of the run.
struct fatal_stop {};

/// Writes the lines to the console and stops the run.
[[noreturn]] void fatal(Console& console, std::initializer_list<std::string_view> lines);
[[noreturn]] void fatal(Console& console, const std::vector<std::string>& lines);

/// A file that cannot be read or written any further (disk full, I/O error, a directory
/// opened as a file). The top of the run reports it and stops like `fatal`.
struct file_error : std::runtime_error {
  file_error(std::string path_, std::string what_, int code_ = 0)
      : std::runtime_error(std::move(what_)), path(std::move(path_)), code(code_) {}
  std::string path;
  int code;  // the system's error code (errno), 0 when none applies
};

}  // namespace vrenk

namespace vrenk {

/// Stops the run on a value in an input file that cannot be converted to its type:
/// names the file, the line and the offending text, and what was expected.
[[noreturn]] void bad_value(Console& console, std::string_view file, std::string_view line, std::string_view text,
                            std::string_view expected);

}  // namespace vrenk
