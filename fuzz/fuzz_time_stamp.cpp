// The value text of a ":Frame" line (frame number, step and time stamp), read through the
// r2c library's face from a file whose one frame line carries it, and the hour numbers the
// program computes from what it gives. A line that does not convert is a fault of the file
// (a normal outcome); any crash or undefined behaviour is a finding.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "fuzz_support.hpp"
#include "project/frame_hours.hpp"
#include "r2c/r2c.hpp"

namespace {

using namespace vrenk;
using project::hour_number;
using project::julian_day;

// Hour numbers of the stamp against a few references, as the program computes them.
void hour_numbers(const FrameStamp& stamp) {
  (void)julian_day(stamp.year, stamp.month, stamp.day);
  (void)hour_number(stamp, {0, 0});
  (void)hour_number(stamp, {julian_day(2018, 1, 1), 1});
  (void)hour_number(stamp, {julian_day(stamp.year, stamp.month, stamp.day), stamp.hour});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string value(fuzz::as_text(data, size));
  // One line: what follows a line end would be another line of the file.
  if (const std::size_t end = value.find_first_of("\r\n"); end != std::string::npos) value.resize(end);
  const std::string text =
      ":xCount 1\n:yCount 1\n:endHeader\n:Frame 1 1 \"2017/12/31 23:00\"\n0\n:Frame " + value + "\n1\n";
  try {
    auto reader = r2c::Reader::open(fuzz::write_input("stamp.r2c", text));
    if (const auto one = reader.numbered_one()) hour_numbers(one->stamp);
    hour_numbers(reader.upcoming()->stamp);
    reader.next();
    if (const auto second = reader.upcoming()) {
      hour_numbers(second->stamp);
      FUZZ_CHECK(reader.next()->stamp == second->stamp);
    }
  } catch (const r2c::error&) {
  } catch (const file_error&) {
  }
  return 0;
}
