#pragma once
// The time stamp that an r2c frame line carries: year, month, day and hour.
#include <cstdint>

namespace vrenk {

struct FrameStamp {
  std::int32_t year = 0, month = 0, day = 0, hour = 0;
  bool operator==(const FrameStamp&) const = default;
};

}  // namespace vrenk
