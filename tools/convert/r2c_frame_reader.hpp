#pragma once
// Every frame of one r2c file, in file order, through the r2c library: the header, then one
// frame at a time with its stamp. A fault of the file becomes a ConvertError naming the
// file, the line and the text.
#include <cstdint>
#include <string>

#include "r2c/r2c_error.hpp"
#include "r2c/r2c_reader.hpp"

namespace vrenk::convert {

class R2cFrameReader {
 public:
  /// Opens the file and reads its header and frame count; throws ConvertError.
  explicit R2cFrameReader(const std::string& path);

  const R2cHeader& header() const { return reader_.header(); }
  std::int32_t frame_count() const { return header().frame_count; }

  /// The next frame, its values rows x columns (row 1 first) valid until the next call;
  /// none when every frame has been read.
  struct Frame {
    FrameStamp stamp;
    const float* values = nullptr;
    explicit operator bool() const { return values != nullptr; }
  };
  Frame next();

 private:
  R2cReader reader_;
};

/// The converter's message for a fault of an r2c file.
std::string r2c_message(const r2c_error& error);

}  // namespace vrenk::convert
