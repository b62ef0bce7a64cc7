#pragma once
// The program's side of the merge's schedule: the inputs of each event opened and walked
// hour by hour through the project library's one schedule (`project::EventInputs`), with
// the program's lines and stops (`input_lines.hpp`), and the handle, slot and layout of
// the output.
//
// An event runs hours 1 to `event_hours` (the clock's, `grid/clock.hpp`), the last
// included, so that its last day reaches its day end. At each hour the daily input's due
// frame is taken first, then the hourly input's; at the last hour of each day (slot 24)
// the day's frames are merged.
#include <cstdint>
#include <optional>

#include "common/run_state.hpp"
#include "gridio/input_lines.hpp"
#include "project/event_inputs.hpp"

namespace vrenk {

// The handle and file-name slot of the merged output, and how it is written.
inline constexpr std::int32_t kOutputUnit = 40;  // merged output, file name in slot 10
inline constexpr std::int32_t kOutputSlot = 10;
inline constexpr std::int32_t kOutputFrames = 9000;  // frames announced: the file is closed by the run, not by a count
inline constexpr std::int32_t kOutputLayout = 9;     // value layout of the output rows

/// The inputs of the run: the time reference carried from event to event, the inputs of
/// the event in hand, and how they are read.
struct ProgramInputs {
  project::HourReference reference;
  std::optional<project::EventInputs> event;
  // Whether files are read ahead on threads of their own: only where a second core can do
  // it, and only where it pays (see `r2c::ReadOptions`).
  bool read_ahead = second_core_available();
  std::uint64_t read_ahead_min_cells = r2c::ReadOptions{}.read_ahead_min_cells;
  std::uint64_t read_ahead_min_laps = r2c::ReadOptions{}.read_ahead_min_laps;
  std::uint64_t split_scan_bytes = r2c::ReadOptions{}.split_scan_bytes;
};

/// The run's grid as the project library takes it: the pdl grid and its counts.
project::Grid run_grid(const Run& run);

/// Opens the event's inputs named in slots 65 (hourly) and 68 (daily), the hourly one
/// first: the daily one, read last, fixes the hour numbering of both. Writes the program's
/// lines as they go; a fault stops the run.
void open_event_inputs(Run& run, ProgramInputs& inputs);

/// Walks hours 1 to `last_hour` of the event whose inputs are open, with the frames due at
/// each (`project::HourVisitor`); a fault of an input stops the run at its hour.
void walk_event_hours(Run& run, ProgramInputs& inputs, std::int32_t last_hour, project::HourVisitor& visitor);

}  // namespace vrenk
