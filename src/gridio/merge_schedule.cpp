#include "gridio/merge_schedule.hpp"

#include "common/file_paths.hpp"
#include "common/output_file.hpp"

namespace vrenk {

namespace {

project::ProjectFile file_of(const Run& run, std::int32_t slot) {
  const std::string& name = run.fln[slot];
  return {name, native_path(name), 0};
}

// The columns of the frames of an input: the header's, once it was read.
std::int32_t input_cols(const ProgramInputs& inputs, project::InputRole role) {
  return inputs.event ? inputs.event->input(role).tally().cols : 0;
}

}  // namespace

project::Grid run_grid(const Run& run) {
  project::Grid grid;
  grid.file = file_of(run, 3);
  grid.definition = run.pdl_grid;
  grid.columns = run.ixr;
  grid.rows = run.iyr;
  return grid;
}

void open_event_inputs(Run& run, ProgramInputs& inputs) {
  // The previous event's files are done with: what they read ahead is void.
  inputs.event.reset();
  project::InputOptions options;
  options.on_notice = [&run](const project::InputNotice& notice) { write_input_notice(run, notice); };
  options.threads = inputs.read_ahead;
  options.read_ahead_min_cells = inputs.read_ahead_min_cells;
  options.read_ahead_min_laps = inputs.read_ahead_min_laps;
  options.split_scan_bytes = inputs.split_scan_bytes;
  // The event opens its output (its write buffer) once the inputs are open.
  options.room_after = OutputFile::buffer_size + 4096;
  try {
    inputs.event.emplace(project::EventInputs::open(file_of(run, kHourlySlot), file_of(run, kDailySlot), run_grid(run),
                                                    inputs.reference, options));
  } catch (const project::input_error& e) {
    stop_on_input_error(run, e, 0);
  }
}

void walk_event_hours(Run& run, ProgramInputs& inputs, std::int32_t last_hour, project::HourVisitor& visitor) {
  try {
    inputs.event->walk(last_hour, visitor);
  } catch (const project::input_error& e) {
    stop_on_input_error(run, e, input_cols(inputs, e.role()));
  }
}

}  // namespace vrenk
