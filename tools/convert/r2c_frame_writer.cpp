#include "r2c_frame_writer.hpp"

#include <climits>
#include <cstring>

#include "common/fatal.hpp"
#include "convert_error.hpp"
#include "gridio/r2c_writer.hpp"

namespace vrenk::convert {

namespace {

constexpr std::int32_t unit = 40;
constexpr std::int32_t name_slot = 10;
// The file is closed here, not by the writer after an announced last frame.
constexpr std::int32_t unbounded_frames = INT32_MAX;

}  // namespace

R2cFrameWriter::R2cFrameWriter(const std::string& path, const R2cHeaderFields& header)
    : path_(path), run_(console_text_, no_keyboard_), state_(std::make_unique<R2cWriterState>()) {
  run_.debug_level = 0;
  run_.fln.set(name_slot, path);
  OutputHeader& out = run_.out_header;
  out.writtenby = header.writtenby;
  out.name = header.name;
  out.projection = header.projection;
  out.ellipsoid = header.ellipsoid;
  out.zone = header.zone;
  out.sourcefile = header.sourcefile;
  out.unitconversion = header.unitconversion;
  R2cGeometry& g = run_.geometry;
  g.xorigin_temp = static_cast<float>(header.xorigin);
  g.yorigin_temp = static_cast<float>(header.yorigin);
  g.xdelta_temp = static_cast<float>(header.xdelta);
  g.ydelta_temp = static_cast<float>(header.ydelta);
  g.xcount_temp = header.xcount;
  g.ycount_temp = header.ycount;
  run_.outarray.create(header.ycount, header.xcount);
  try {
    write_r2c(run_, *state_, unit, name_slot, unbounded_frames, 1, 0, 0, 1);
  } catch (const fatal_stop&) {
    throw ConvertError(path_ + ": cannot write the r2c file:\n" + console_text_.str());
  } catch (const file_error& e) {
    throw ConvertError(path_ + ": " + e.what());
  }
}

R2cFrameWriter::~R2cFrameWriter() = default;

void R2cFrameWriter::write(const FrameStamp& stamp, const float* values, std::int32_t format_no) {
  auto& cells = run_.outarray.cells();
  if (!cells.empty()) std::memcpy(cells.data(), values, cells.size() * sizeof(float));
  run_.clock.clock_year = stamp.year;
  run_.clock.clock_month = stamp.month;
  run_.clock.clock_day = stamp.day;
  run_.clock.clock_hour = stamp.hour;
  try {
    write_r2c(run_, *state_, unit, name_slot, unbounded_frames, 0, ++frame_no_, 0, format_no);
  } catch (const fatal_stop&) {
    throw ConvertError(path_ + ": cannot write the r2c file:\n" + console_text_.str());
  } catch (const file_error& e) {
    throw ConvertError(path_ + ": " + e.what());
  }
}

void R2cFrameWriter::close() {
  try {
    state_->close_all();
  } catch (const file_error& e) {
    throw ConvertError(path_ + ": " + e.what());
  }
}

}  // namespace vrenk::convert
