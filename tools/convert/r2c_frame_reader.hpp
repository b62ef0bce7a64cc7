#pragma once
// Every frame of one r2c file, in file order, through the project's own r2c reader: the
// header as the reader keeps it, then one frame at a time with its stamp. The reader's
// messages go to a text kept here; a stop of the reader becomes a ConvertError with them.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "common/run_state.hpp"
#include "gridio/r2c_format.hpp"
#include "gridio/r2c_reader_state.hpp"

namespace vrenk::convert {

class R2cFrameReader {
 public:
  /// Opens the file and reads its header and frame count; throws ConvertError.
  explicit R2cFrameReader(const std::string& path);

  const R2cHeader& header() const { return state_->r2c_header; }
  std::int32_t frame_count() const { return state_->r2c_header.frame_count; }

  /// Reads the next frame: `stamp` gets its time stamp, `values` (rows x columns, row 1
  /// first) its values. False when every frame has been read.
  bool next(FrameStamp& stamp, float* values);

 private:
  std::string path_;
  std::istringstream no_keyboard_;
  std::ostringstream console_text_;
  Run run_;
  std::unique_ptr<R2cReaderState> state_;
};

}  // namespace vrenk::convert
