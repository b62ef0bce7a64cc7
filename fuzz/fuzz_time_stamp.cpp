// The time stamp of ":Frame" lines and the frame line's value text, and the hour numbers
// computed from what they yield. A stamp that does not convert is an error (a normal
// outcome); any crash or undefined behaviour is a finding.
#include <cstdint>
#include <string_view>

#include "fuzz_support.hpp"
#include "gridio/frame_hours.hpp"
#include "r2c/frame_line.hpp"
#include "r2c/r2c_error.hpp"

namespace {

using namespace vrenk;

// Hour numbers of the parsed frame against a few references, as the reader computes them.
void hour_numbers(const FrameHeader& frame) {
  (void)julian_day(frame.year, frame.month, frame.day);
  (void)hour_number(frame, 0, 0);
  (void)hour_number(frame, julian_day(2018, 1, 1), 1);
  (void)hour_number(frame, julian_day(frame.year, frame.month, frame.day), frame.hour);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  const LineSource source{"fuzz.r2c", input, 1};

  FrameHeader stamp;
  stamp.year = 2017;  // a time-only stamp keeps the date the record held
  stamp.month = 12;
  stamp.day = 31;
  try {
    if (parse_time_stamp(input, stamp, source)) hour_numbers(stamp);
  } catch (const r2c_error&) {
  }

  FrameHeader frame;
  try {
    if (parse_frame_line(input, frame, source)) hour_numbers(frame);
  } catch (const r2c_error&) {
  }
  return 0;
}
