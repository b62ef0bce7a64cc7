/*
 * Wraps r2c::Reader so that the library's faults reach the caller as ConvertError: r2c::error
 * keeps the library's own message, and file_error gets the path put in front. The constructor
 * opens the file and counts its frames, then next() is called until it returns an empty Frame.
 */
#include "r2c_frame_reader.hpp"

#include "common/fatal.hpp"
#include "convert_error.hpp"

namespace vrenk::convert {

namespace {

// A function-try-block, so that faults thrown by open itself are converted; the constructor uses
// it in its initializer list, where its own try block could not catch them.
r2c::Reader open_reader(const std::string& path) try { return r2c::Reader::open(path); } catch (const r2c::error& e) {
  throw ConvertError(e.what());
} catch (const file_error& e) {
  throw ConvertError(path + ": " + e.what());
}

}  // namespace

R2cFrameReader::R2cFrameReader(const std::string& path) : reader_(open_reader(path)) {
  try {
    frame_count_ = reader_.frame_count();
  } catch (const r2c::error& e) {
    throw ConvertError(e.what());
  } catch (const file_error& e) {
    throw ConvertError(path + ": " + e.what());
  }
}

R2cFrameReader::Frame R2cFrameReader::next() {
  try {
    const std::optional<r2c::Frame> frame = reader_.next();
    // A default Frame has null values, which its operator bool reads as the end of the file.
    if (!frame) return {};
    // A grid without cells still has its frames: their values are none.
    static const float no_values = 0;
    // Empty values get the address of a static zero, so operator bool still reports a frame.
    return Frame{frame->stamp, frame->values.empty() ? &no_values : frame->values.data()};
  } catch (const r2c::error& e) {
    throw ConvertError(e.what());
  } catch (const file_error& e) {
    throw ConvertError(reader_.name() + ": " + e.what());
  }
}

}  // namespace vrenk::convert
