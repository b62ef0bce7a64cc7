#pragma once
// Warnings at the end of an event about what its run lost without stopping: input frames
// that were never read, and output values written as asterisks. Both go to the console
// and to the debug log; the run goes on.
#include <cstdint>
#include <string>

#include "common/run_state.hpp"
#include "driver/dry_fill.hpp"
#include "gridio/r2c_writer.hpp"
#include "project/event_inputs.hpp"

namespace vrenk {

/// The frames of an input that its header's count found but the event did not read, and
/// why the next one was not read when it waits. `last_hour` is the event's last hour.
void report_unread_frames(Run& run, const project::InputTally& input, std::int32_t last_hour);

/// What the fill of dry cell-days did in the event whose output is `name`, on a grid of
/// `cells` cells: the amount filled (as a grid mean and as a share of the event's daily
/// values above 0), the cell-days by the timing they got, and a warning for those that could
/// not be filled.
void report_filled_cells(Run& run, const FillMethod& method, const FillCounts& counts, std::size_t cells,
                         const std::string& name);

/// The values of the output file `name` that did not fit their field.
void report_overflowing_values(Run& run, const r2c::Overflow& overflow, const std::string& name);

}  // namespace vrenk
