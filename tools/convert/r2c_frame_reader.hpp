#pragma once
// Every frame of one r2c file, in file order, through the r2c library: the header, then one
// frame at a time with its stamp. A fault of the file becomes a ConvertError in the
// library's words: the file, the line and what is wrong.
#include <cstdint>
#include <string>

#include "r2c/r2c.hpp"

namespace vrenk::convert {

class R2cFrameReader {
 public:
  /// Opens the file and reads its header and frame count; throws ConvertError.
  explicit R2cFrameReader(const std::string& path);

  const r2c::Header& header() const { return reader_.header(); }
  std::int64_t frame_count() const { return frame_count_; }

  /// The next frame, its values rows x columns (row 1 first) valid until the next call;
  /// none when every frame has been read.
  struct Frame {
    FrameStamp stamp;
    const float* values = nullptr;
    explicit operator bool() const { return values != nullptr; }
  };
  Frame next();

 private:
  r2c::Reader reader_;
  std::int64_t frame_count_ = 0;
};

}  // namespace vrenk::convert
