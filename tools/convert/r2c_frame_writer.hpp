#pragma once
// An r2c file written frame by frame through the project's own r2c writer, so that it has
// exactly the header and frame layout of vrenk's output.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "common/run_state.hpp"

namespace vrenk {
struct R2cWriterState;
}

namespace vrenk::convert {

/// What the header says besides the writer's fixed lines.
struct R2cHeaderFields {
  std::string writtenby;
  std::string name;
  std::string projection;  // "LatLong" or "UTM"
  std::string ellipsoid;
  std::int32_t zone = 0;
  std::string sourcefile;
  float unitconversion = 0;  // 0: no ":UnitConversion" line
  double xorigin = 0, yorigin = 0, xdelta = 0, ydelta = 0;  // as the coordinates give them
  std::int32_t xcount = 0, ycount = 0;
};

class R2cFrameWriter {
 public:
  /// Creates the file and writes its header; throws ConvertError.
  R2cFrameWriter(const std::string& path, const R2cHeaderFields& header);
  ~R2cFrameWriter();

  /// Appends the next frame (rows x columns, row 1 first) with values in layout `format_no`.
  void write(const FrameStamp& stamp, const float* values, std::int32_t format_no);
  /// Writes out and closes the file; throws ConvertError when that fails.
  void close();

 private:
  std::string path_;
  std::istringstream no_keyboard_;
  std::ostringstream console_text_;
  Run run_;
  std::unique_ptr<R2cWriterState> state_;
  std::int32_t frame_no_ = 0;
};

}  // namespace vrenk::convert
