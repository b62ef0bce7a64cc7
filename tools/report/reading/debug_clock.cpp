/*
 * Scans the debug log for clock lines and returns the last one whose year, month, day and hour all
 * read as numbers.
 */
#include "reading/debug_clock.hpp"

#include <fstream>
#include <sstream>

namespace vrenk::report {

DebugClock read_debug_clock(const std::string& path) {
  DebugClock clock;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("       Now", 0) != 0) continue;
    // Skips the ten characters of the prefix.
    std::istringstream words(line.substr(10));
    DebugClock c;
    if (words >> c.year >> c.month >> c.day >> c.hour) {
      c.found = true;
      clock = c;
    }
  }
  return clock;
}

}  // namespace vrenk::report
