#pragma once
// The schedule of a merge event, written once for the program and for the tools that
// follow what it did: which files it opens and in which order, where each hour falls in
// the merge's day, and which frame of each input is due at each hour.
//
// An event runs hours 1 to `event_hours` (the clock's, `grid/clock.hpp`), the last
// included, so that its last day reaches its day end. At each hour the daily input's due
// frame is taken first, then the hourly input's; at the last hour of each day (slot 24)
// the day's frames are merged.
#include <cstdint>

#include "common/run_state.hpp"
#include "gridio/r2c_reader.hpp"

namespace vrenk {

// The handles and file-name slots of the merge's three files, and how the output is written.
inline constexpr std::int32_t kHourlyUnit = 295;  // hourly input, file name in slot 65
inline constexpr std::int32_t kHourlySlot = 65;
inline constexpr std::int32_t kDailyUnit = 298;  // daily input, file name in slot 68
inline constexpr std::int32_t kDailySlot = 68;
inline constexpr std::int32_t kOutputUnit = 40;  // merged output, file name in slot 10
inline constexpr std::int32_t kOutputSlot = 10;
inline constexpr std::int32_t kOutputFrames = 9000;  // frames announced: the file is closed by the run, not by a count
inline constexpr std::int32_t kOutputLayout = 9;     // value layout of the output rows

/// Where an hour of an event falls in the merge's day.
struct MergeHour {
  std::int32_t slot = 0;   // 1 to 24: the hour of the day
  bool day_start = false;  // slot 1
  bool day_end = false;    // slot 24: the day's frames are merged
  std::int32_t day = 0;    // the day of the event, from 1
};
MergeHour merge_hour(std::int32_t hour);

/// Opens the event's inputs (header mode), the hourly one first: the daily one, read last,
/// fixes the hour numbering of both. Writes the program's console line after each.
void open_event_inputs(Run& run, R2cReaderState& reader);

/// The daily input's frame due at `hour`, if any; taken before the hourly one.
FrameRead due_daily_frame(Run& run, R2cReaderState& reader, std::int32_t hour);
/// The hourly input's frame due at `hour`, if any.
FrameRead due_hourly_frame(Run& run, R2cReaderState& reader, std::int32_t hour);

}  // namespace vrenk
