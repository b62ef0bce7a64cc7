#pragma once
// Small r2c files as text, for the tests of the readers of a project's inputs: a header of
// the suite's layout on a grid of cells of 1 x 1 from (0, 0), and frames whose every value
// tells its frame, row and column apart.
#include <cstdio>
#include <string>

namespace vrenk::test {

inline std::string r2c_header(int xcount, int ycount, const std::string& extra = {}) {
  return "########################################\n"
         ":FileType r2c  ASCII  EnSim 1.0\n"
         "#\n"
         ":Projection         Cartesian\n"
         ":xOrigin              0.000000\n"
         ":yOrigin              0.000000\n" +
         extra + ":xCount " + std::to_string(xcount) + "\n:yCount " + std::to_string(ycount) +
         "\n:xDelta 1.0\n:yDelta 1.0\n#\n:endHeader\n";
}

inline std::string r2c_frame_line(int number, const std::string& date, int hour) {
  return ":Frame " + std::to_string(number) + " " + std::to_string(number) + " \"" + date + " " + std::to_string(hour) +
         ":00:00.000\"";
}

/// The value of frame `id` at (row, col): each frame and cell distinct.
inline float r2c_cell_value(int id, int row, int col) {
  return static_cast<float>(id * 10000 + row * 100 + col) / 1000.0f;
}

/// Frame `id` (its values `r2c_cell_value`) as the suite writes it, numbered `number` and
/// stamped `date` `hour`:00: frame line, rows, ":EndFrame".
inline std::string r2c_frame(int id, int number, const std::string& date, int hour, int xcount, int ycount) {
  std::string text = r2c_frame_line(number, date, hour) + "\n";
  for (int r = 1; r <= ycount; ++r) {
    for (int c = 1; c <= xcount; ++c) {
      const int v = id * 10000 + r * 100 + c;
      char value[24];
      std::snprintf(value, sizeof value, " %d.%03d", v / 1000, v % 1000);
      text += value;
    }
    text += "\n";
  }
  return text + ":EndFrame\n";
}

}  // namespace vrenk::test
