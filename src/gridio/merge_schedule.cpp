#include "gridio/merge_schedule.hpp"

#include <algorithm>

#include "common/free_line.hpp"
#include "common/held_room.hpp"
#include "common/line_reader.hpp"
#include "common/output_file.hpp"
#include "common/text.hpp"
#include "common/worker_thread.hpp"

namespace vrenk {

MergeHour merge_hour(std::int32_t hour) {
  MergeHour at;
  at.slot = hour % 24 == 0 ? 24 : hour % 24;
  at.day_start = (hour - 1) % 24 == 0;
  at.day_end = hour % 24 == 0;
  at.day = (hour + 23) / 24;
  return at;
}

namespace {

constexpr std::size_t page = 4096;

// Where a second core works, the inputs are read ahead on helper threads; under a limit on
// the process's memory these must not take the room that the run's own thread needs next,
// nor start without room for their own work. So an input is opened with helpers only when
// there is room for what it needs itself (`own_room`), for what the helpers need to start
// (two stacks and the line buffer of the second half of a frame count), for their work
// (`helpers_room`) and for what the event needs after this input (`room_after`); the last
// two are held while the input opens, so that its read-ahead ring takes only what is left
// beyond them. Otherwise the input is read on the run's own thread: the outcome is the
// same either way.
constexpr std::size_t helpers_room = std::size_t{1} << 20;
constexpr std::size_t helpers_start = 2 * (WorkerThread::stack_bytes + page) + LineReader::block_size + page;

void open_input(Run& run, R2cReaderState& reader, std::int32_t unit, std::int32_t slot, std::size_t own_room,
                std::size_t room_after) {
  const bool read_ahead = reader.read_ahead;
  {
    const std::size_t held = room_after + helpers_room;
    const HeldRoom room(read_ahead ? own_room + helpers_start + held : 0, held);
    if (room.short_of_room()) reader.read_ahead = false;
    open_r2c_input(run, reader, unit, slot);
  }
  reader.read_ahead = read_ahead;
  run.console.line(free_line("Finished reading the header in ", first_chars(run.fln[slot], 40)));
}

}  // namespace

void open_event_inputs(Run& run, R2cReaderState& reader) {
  // The hourly file is read ahead through a whole day's end; the daily file is due once a day.
  reader.units[kHourlyUnit].read_ahead_bytes = std::uint64_t{48} << 20;
  reader.units[kDailyUnit].read_ahead_bytes = std::uint64_t{8} << 20;
  // What the run's own thread needs for an input (its line buffer and a frame of the run's
  // grid) and for the output (its write buffer), each with pages for the allocator's own.
  const std::size_t frame_bytes =
      static_cast<std::size_t>(std::max(run.iyr, 0)) * static_cast<std::size_t>(std::max(run.ixr, 0)) * sizeof(float);
  const std::size_t input_room = LineReader::block_size + frame_bytes + 2 * page;
  const std::size_t output_room = OutputFile::buffer_size + page;
  open_input(run, reader, kHourlyUnit, kHourlySlot, input_room, input_room + output_room);
  open_input(run, reader, kDailyUnit, kDailySlot, input_room, output_room);
}

FrameRead due_daily_frame(Run& run, R2cReaderState& reader, std::int32_t hour) {
  return read_frame(run, reader, kDailyUnit, kDailySlot, hour);
}

FrameRead due_hourly_frame(Run& run, R2cReaderState& reader, std::int32_t hour) {
  return read_frame(run, reader, kHourlyUnit, kHourlySlot, hour);
}

}  // namespace vrenk
