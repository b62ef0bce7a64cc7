/*
 * Writes the message lines of a stop to the console, then throws fatal_stop. bad_value builds four
 * lines that name the offending text, its line and its file.
 */
#include "common/fatal.hpp"

#include "common/console.hpp"

namespace vrenk {

void fatal(Console& console, std::initializer_list<std::string_view> lines) {
  for (std::string_view text : lines) console.line(text);
  throw fatal_stop{};
}

void fatal(Console& console, const std::vector<std::string>& lines) {
  for (const std::string& text : lines) console.line(text);
  throw fatal_stop{};
}

}  // namespace vrenk

namespace vrenk {

void bad_value(Console& console, std::string_view file, std::string_view line, std::string_view text,
               std::string_view expected) {
  const std::string what = "ERROR: '" + std::string(text) + "' is not " + std::string(expected);
  const std::string in_line = "   in line: " + std::string(line);
  const std::string in_file = "FILE=" + std::string(file);
  // For example, text "x1" with expected "an integer" gives the first line ERROR: 'x1' is not an
  // integer.
  fatal(console, {what, in_line, in_file, "Program aborted: bad value in input file"});
}

}  // namespace vrenk
