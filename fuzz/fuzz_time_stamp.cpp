// The time stamp of ":Frame" lines and the frame line's value text, and the hour numbers
// computed from what they yield. A stamp that does not convert stops the run (a normal
// outcome); any crash or undefined behaviour is a finding.
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <string_view>

#include "common/console.hpp"
#include "common/fatal.hpp"
#include "fuzz_support.hpp"
#include "gridio/r2c_format.hpp"
#include "gridio/time_stamp.hpp"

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
  std::ostringstream out;
  std::istringstream keyboard;
  Console console(out, keyboard);
  const ValueSource source{console, "fuzz.r2c", input};

  FrameHeader stamp;
  stamp.year = 2017;  // a time-only stamp keeps the date the record held
  stamp.month = 12;
  stamp.day = 31;
  try {
    if (parse_time_stamp(input, stamp, source)) hour_numbers(stamp);
  } catch (const fatal_stop&) {
  }

  FrameHeader frame;
  try {
    if (parse_frame_line(input, frame, source)) hour_numbers(frame);
  } catch (const fatal_stop&) {
  }
  return 0;
}
