#pragma once
// An r2c file written frame by frame through the r2c library's writer, so that it has
// exactly the header and frame layout of vrenk's output. It appears under its name only
// when it is closed complete.
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

#include "r2c/r2c.hpp"

namespace vrenk::convert {

class R2cFrameWriter {
 public:
  /// Creates the file (under its temporary name) and writes its header; its frames are
  /// written in `layout`. `creation_time`: the ":CreationDate" (SOURCE_DATE_EPOCH); none:
  /// the local time. Throws ConvertError.
  R2cFrameWriter(const std::string& path, const r2c::Header& header, r2c::Layout layout,
                 const std::optional<std::tm>& creation_time = std::nullopt);

  /// Appends the next frame (rows x columns of the header, row 1 first).
  void write(const FrameStamp& stamp, const float* values);
  /// Writes out and closes the file; throws ConvertError when that fails.
  void close();

 private:
  std::string path_;
  std::size_t cells_ = 0;
  std::optional<r2c::Writer> writer_;
};

}  // namespace vrenk::convert
