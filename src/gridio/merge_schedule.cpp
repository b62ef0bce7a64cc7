#include "gridio/merge_schedule.hpp"

#include "common/free_line.hpp"
#include "common/text.hpp"

namespace vrenk {

MergeHour merge_hour(std::int32_t hour) {
  MergeHour at;
  at.slot = hour % 24 == 0 ? 24 : hour % 24;
  at.day_start = (hour - 1) % 24 == 0;
  at.day_end = hour % 24 == 0;
  at.day = (hour + 23) / 24;
  return at;
}

void open_event_inputs(Run& run, R2cReaderState& reader) {
  // The hourly file is read ahead through a whole day's end; the daily file is due once a day.
  reader.units[kHourlyUnit].read_ahead_bytes = std::uint64_t{48} << 20;
  reader.units[kDailyUnit].read_ahead_bytes = std::uint64_t{8} << 20;
  open_r2c_input(run, reader, kHourlyUnit, kHourlySlot);
  run.console.line(free_line("Finished reading the header in ", first_chars(run.fln[kHourlySlot], 40)));
  open_r2c_input(run, reader, kDailyUnit, kDailySlot);
  run.console.line(free_line("Finished reading the header in ", first_chars(run.fln[kDailySlot], 40)));
}

FrameRead due_daily_frame(Run& run, R2cReaderState& reader, std::int32_t hour) {
  return read_frame(run, reader, kDailyUnit, kDailySlot, hour);
}

FrameRead due_hourly_frame(Run& run, R2cReaderState& reader, std::int32_t hour) {
  return read_frame(run, reader, kHourlyUnit, kHourlySlot, hour);
}

}  // namespace vrenk
