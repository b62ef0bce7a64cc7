#include "r2c_frame_writer.hpp"

#include <ctime>

#include "common/fatal.hpp"
#include "convert_error.hpp"

namespace vrenk::convert {

R2cFrameWriter::R2cFrameWriter(const std::string& path, const R2cHeaderFields& header)
    : path_(path), rows_(header.ycount), cols_(header.xcount) {
  R2cWriterHeader out;
  out.writtenby = header.writtenby;
  out.name = header.name;
  out.projection = header.projection;
  out.ellipsoid = header.ellipsoid;
  out.zone = header.zone;
  out.sourcefile = header.sourcefile;
  out.unitconversion = header.unitconversion;
  out.xorigin = header.xorigin;
  out.yorigin = header.yorigin;
  out.xdelta = header.xdelta;
  out.ydelta = header.ydelta;
  out.xcount = header.xcount;
  out.ycount = header.ycount;
  // The grid as the product's coordinates give it, with the digits that read back as their
  // doubles: 6 decimals would put the far cells of a fine grid off by parts of a cell.
  out.exact_geometry = true;
  if (header.creation_time) {
    out.creation_time = *header.creation_time;
  } else {
    const std::time_t now = std::time(nullptr);
    localtime_r(&now, &out.creation_time);
  }
  // The second core reads and decodes the NetCDF frames meanwhile: the rows are formatted
  // on this thread alone.
  R2cWriteOptions options;
  options.threads = false;
  try {
    writer_ = std::make_unique<R2cWriter>(path, out, options);
  } catch (const file_error& e) {
    throw ConvertError(path_ + ": " + e.what());
  }
}

void R2cFrameWriter::write(const FrameStamp& stamp, const float* values, std::int32_t format_no) {
  writer_->set_layout(value_layout(format_no));
  try {
    writer_->write(stamp, FrameCells{values, rows_, cols_, static_cast<std::size_t>(cols_ > 0 ? cols_ : 0)});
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
