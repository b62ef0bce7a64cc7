#pragma once
// What the r2c tests write and read: small files, the options that read them on one thread
// or on two whatever their size, and a whole read as the loop of a newcomer does it.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "r2c/r2c.hpp"

namespace vrenk::test {

/// A header of 3 columns and 2 rows (lines 1 to 10, ":endHeader" on line 10).
inline const std::string r2c_header =
    ":FileType r2c  ASCII  EnSim 1.0\n"  // line 1
    ":Name Rain\n"                       // 2
    ":Projection LatLong\n"              // 3
    ":xOrigin -80.125\n"                 // 4
    ":yOrigin 43.00000000000001\n"       // 5
    ":xCount 3\n"                        // 6
    ":yCount 2\n"                        // 7
    ":xDelta 0.008333333333333333\n"     // 8
    ":yDelta 0.1\n"                      // 9
    ":endHeader\n";                      // 10

/// A frame: its ":Frame" line (number and step `number`), its rows and ":EndFrame".
inline std::string r2c_frame(int number, const std::string& stamp, const std::string& rows) {
  return ":Frame " + std::to_string(number) + " " + std::to_string(number) + " \"" + stamp + "\"\n" + rows +
         ":EndFrame\n";
}

/// Options that read on one thread, or that read ahead and count in halves whatever the
/// size of the file.
inline r2c::ReadOptions read_options(bool threads, std::string name = {}) {
  r2c::ReadOptions options;
  options.name = std::move(name);
  options.threads = threads;
  options.read_ahead_min_cells = 0;
  options.read_ahead_min_laps = 0;
  options.split_scan_bytes = 1;
  return options;
}

/// The frames of a file as the obvious loop reads them.
struct ReadFrames {
  std::vector<r2c::Frame> frames;  // without their values
  std::vector<std::vector<float>> values;
};

/// Whether `text` holds `line` as one of its lines.
inline bool has_line(const std::string& text, const std::string& line) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    if (text.compare(at, end - at, line) == 0 && end - at == line.size()) return true;
    at = end + 1;
  }
  return false;
}

inline ReadFrames read_all(r2c::Reader& reader) {
  ReadFrames read;
  while (const auto frame = reader.next()) {
    read.values.emplace_back(frame->values.begin(), frame->values.end());
    read.frames.push_back(*frame);
    read.frames.back().values = {};
  }
  return read;
}

}  // namespace vrenk::test
