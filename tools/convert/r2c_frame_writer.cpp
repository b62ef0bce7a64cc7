/*
 * Wraps r2c::Writer, turning each file_error into a ConvertError that names the output path. The
 * file is created in the constructor, written one frame at a time, and then closed.
 */
#include "r2c_frame_writer.hpp"

#include "common/fatal.hpp"
#include "convert_error.hpp"

namespace vrenk::convert {

R2cFrameWriter::R2cFrameWriter(const std::string& path, const r2c::Header& header, r2c::Layout layout,
                               const std::optional<std::tm>& creation_time)
    : path_(path), cells_(static_cast<std::size_t>(header.rows()) * static_cast<std::size_t>(header.cols())) {
  // The second core reads and decodes the NetCDF frames meanwhile: the rows are formatted
  // on this thread alone.
  r2c::WriteOptions options;
  options.threads = false;
  options.creation_time = creation_time;
  try {
    // writer_ is only filled when create succeeds, so a failed create leaves no writer to use.
    writer_.emplace(r2c::Writer::create(path, header, layout, options));
  } catch (const file_error& e) {
    throw ConvertError(path_ + ": " + e.what());
  }
}

void R2cFrameWriter::write(const FrameStamp& stamp, const float* values) {
  try {
    // values must hold at least cells_ floats, rows times columns, for the span.
    writer_->write(stamp, std::span<const float>(values, cells_));
  } catch (const file_error& e) {
    throw ConvertError(path_ + ": " + e.what());
  }
}

void R2cFrameWriter::close() {
  try {
    writer_->close();
  } catch (const file_error& e) {
    throw ConvertError(path_ + ": " + e.what());
  }
}

}  // namespace vrenk::convert
