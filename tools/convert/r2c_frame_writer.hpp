#pragma once
// An r2c file written frame by frame through the r2c library's writer, so that it has
// exactly the header and frame layout of vrenk's output. It appears under its name only
// when it is closed complete.
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "r2c/r2c_writer.hpp"

namespace vrenk::convert {

/// What the header says besides the writer's fixed lines.
struct R2cHeaderFields {
  std::string writtenby;
  std::string name;
  std::string projection;  // "LatLong" or "UTM"
  std::string ellipsoid;
  std::int32_t zone = 0;
  std::string sourcefile;
  float unitconversion = 0;                                 // 0: no ":UnitConversion" line
  double xorigin = 0, yorigin = 0, xdelta = 0, ydelta = 0;  // as the coordinates give them
  std::int32_t xcount = 0, ycount = 0;
  std::optional<std::tm> creation_time;  // the :CreationDate (SOURCE_DATE_EPOCH); the local time when unset
};

class R2cFrameWriter {
 public:
  /// Creates the file (under its temporary name) and writes its header; throws ConvertError.
  R2cFrameWriter(const std::string& path, const R2cHeaderFields& header);

  /// Appends the next frame (rows x columns, row 1 first) with values in layout `format_no`.
  void write(const FrameStamp& stamp, const float* values, std::int32_t format_no);
  /// Writes out and closes the file; throws ConvertError when that fails.
  void close();

 private:
  std::string path_;
  std::int32_t rows_ = 0, cols_ = 0;
  std::unique_ptr<R2cWriter> writer_;
};

}  // namespace vrenk::convert
