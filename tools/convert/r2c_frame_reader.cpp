#include "r2c_frame_reader.hpp"

#include <cstring>

#include "common/fatal.hpp"
#include "convert_error.hpp"
#include "gridio/r2c_reader.hpp"

namespace vrenk::convert {

namespace {

constexpr std::int32_t unit = 1;
constexpr std::int32_t name_slot = 1;

// The reader's own message lines, without blank lines, joined for one error message.
std::string reader_message(const std::string& path, const std::string& console) {
  std::string message = path + ": the r2c reader stopped:";
  std::istringstream lines(console);
  std::string line;
  while (std::getline(lines, line))
    if (line.find_first_not_of(' ') != std::string::npos) message += "\n  " + line;
  return message;
}

}  // namespace

R2cFrameReader::R2cFrameReader(const std::string& path)
    : path_(path), run_(console_text_, no_keyboard_), state_(std::make_unique<R2cReaderState>()) {
  run_.debug_level = 0;
  run_.fln.set(name_slot, path);
  bool found = false;
  try {
    read_r2c(run_, *state_, unit, name_slot, '1', 1, found);
  } catch (const fatal_stop&) {
    throw ConvertError(reader_message(path_, console_text_.str()));
  } catch (const file_error& e) {
    throw ConvertError(path_ + ": " + e.what());
  }
}

bool R2cFrameReader::next(FrameStamp& stamp, float* values) {
  R2cUnit& file = state_->units[unit];
  // Without a ":Frame" line the file stays open at its end, with nothing to read.
  if (frame_count() == 0 || !file.file || !file.file->is_open()) return false;
  // The reader hands out a frame at the caller's hour only; asking for the hour it has
  // numbered the next frame with reads the frames in file order, whatever their stamps.
  const std::int64_t due = file.frameHour;
  if (due < INT32_MIN || due > INT32_MAX)
    throw ConvertError(path_ + ": a frame stamp lies too far from the frame numbered 1");
  stamp = run_.nextframe;  // the reader keeps the stamp of the frame it will read next
  bool found = false;
  console_text_.str({});
  try {
    read_r2c(run_, *state_, unit, name_slot, '0', static_cast<std::int32_t>(due), found);
  } catch (const fatal_stop&) {
    throw ConvertError(reader_message(path_, console_text_.str()));
  } catch (const file_error& e) {
    throw ConvertError(path_ + ": " + e.what());
  }
  if (!found) return false;
  const auto cols = static_cast<std::size_t>(file.xcount);
  for (std::int32_t row = 1; row <= file.ycount; ++row)
    if (cols > 0)
      std::memcpy(values + static_cast<std::size_t>(row - 1) * cols, run_.inarray.row(row), cols * sizeof(float));
  return true;
}

}  // namespace vrenk::convert
