#include "r2c_frame_reader.hpp"

#include "common/fatal.hpp"
#include "convert_error.hpp"
#include "r2c/r2c_error.hpp"

namespace vrenk::convert {

std::string r2c_message(const r2c_error& error) {
  std::string message = error.file() + ": the r2c reader stopped:";
  // A bad row's lines name its line and value themselves.
  if (error.line_number() > 0 && error.code() != r2c_error::kind::bad_row)
    message += "\n  line " + std::to_string(error.line_number()) + ": " + error.text();
  for (const std::string& line : error.lines())
    if (line.find_first_not_of(' ') != std::string::npos) message += "\n  " + line;
  return message;
}

R2cFrameReader::R2cFrameReader(const std::string& path) try : reader_(path) {
  reader_.count_frames();
} catch (const r2c_error& e) {
  throw ConvertError(r2c_message(e));
} catch (const file_error& e) {
  throw ConvertError(path + ": " + e.what());
}

R2cFrameReader::Frame R2cFrameReader::next() {
  // Without a ":Frame" line the file has nothing to read.
  if (frame_count() == 0 || !reader_.has_next()) return {};
  try {
    const R2cFrame frame = reader_.next();
    return Frame{frame.stamp, frame.values->cells().data()};
  } catch (const r2c_error& e) {
    throw ConvertError(r2c_message(e));
  } catch (const file_error& e) {
    throw ConvertError(reader_.name() + ": " + e.what());
  }
}

}  // namespace vrenk::convert
