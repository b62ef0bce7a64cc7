#pragma once
// The time stamp that an r2c frame line carries: year, month, day and hour.
#include <cstdint>
#include <cstdio>
#include <string>

namespace vrenk {

struct FrameStamp {
  std::int32_t year = 0, month = 0, day = 0, hour = 0;
  bool operator==(const FrameStamp&) const = default;
};

/// "YYYY/MM/DD HH:00": the year in at least 4 digits, the others in 2; as the program's
/// warnings and the tools name a frame.
inline std::string stamp_text(const FrameStamp& stamp) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:00", static_cast<int>(stamp.year),
                static_cast<int>(stamp.month), static_cast<int>(stamp.day), static_cast<int>(stamp.hour));
  return text;
}

}  // namespace vrenk
