#include "merge_reading.hpp"

#include "common/file_paths.hpp"
#include "gridio/merge_schedule.hpp"
#include "r2c/r2c_error.hpp"

namespace vrenk::report {

namespace {

void begin_call(MergeReading& reading, const char* role, const std::string& file) {
  reading.role = role;
  reading.file = &file;
  reading.console_mark = reading.console_text.tellp();
}

// What an input's header read warned about.
void note_warnings(MergeReading& reading, const R2cUnit& unit, const std::string& name) {
  if (unit.grid_differs)
    reading.warnings += name + ": its grid differs from the pdl grid (vrenk warns and reads it on)\n";
  if (unit.first_frame_hour != 1)
    reading.warnings += name + ": its first frame is not on hour 1 (vrenk warns and reads it there)\n";
}

FrameRead read_input_frame(MergeReading& reading, std::int32_t unit, FileTally& tally, const char* role,
                           std::int32_t hour) {
  begin_call(reading, role, tally.name);
  const FrameRead read = unit == kDailyUnit ? due_daily_frame(reading.run, reading.inputs, hour)
                                            : due_hourly_frame(reading.run, reading.inputs, hour);
  tally.frames_read = reading.inputs.units[static_cast<std::size_t>(unit)].frames_read;
  return read;
}

}  // namespace

std::string lines_of_current_call(MergeReading& reading) {
  const std::string text = reading.console_text.str();
  const auto mark = static_cast<std::size_t>(reading.console_mark);
  return mark < text.size() ? text.substr(mark) : std::string();
}

void open_event_files(MergeReading& reading) {
  Run& run = reading.run;
  reading.warnings.clear();
  reading.hourly = FileTally{run.fln[kHourlySlot]};
  reading.daily = FileTally{run.fln[kDailySlot]};
  // The inputs are opened together, as the program opens them: a fault names the file
  // whose header was being read.
  begin_call(reading, "hourly input", reading.hourly.name);
  try {
    open_event_inputs(run, reading.inputs);
  } catch (const r2c_error& e) {
    if (e.file() == reading.daily.name) begin_call(reading, "daily input", reading.daily.name);
    throw;
  }
  const R2cUnit& hourly = reading.inputs.units[kHourlyUnit];
  const R2cUnit& daily = reading.inputs.units[kDailyUnit];
  reading.hourly.frames_in_file = hourly.frames_counted;
  reading.daily.frames_in_file = daily.frames_counted;
  note_warnings(reading, hourly, reading.hourly.name);
  note_warnings(reading, daily, reading.daily.name);

  OutputTally& merged = reading.merged;
  merged = OutputTally{};
  merged.name = run.fln[kOutputSlot];
  reading.output.reset();
  if (!file_exists(merged.name)) return;
  begin_call(reading, "merged output", merged.name);
  R2cReadOptions options;
  options.name = merged.name;
  try {
    reading.output = std::make_unique<R2cReader>(native_path(merged.name), options);
    merged.frames_in_file = reading.output->count_frames().frames;
  } catch (const r2c_error& e) {
    // A run stopped before its first frames were written leaves a header cut short.
    if (e.code() != r2c_error::kind::header_ends) throw;
    merged.state = OutputFileState::no_header;
    reading.output.reset();
    return;
  }
  merged.state = OutputFileState::reading;
}

FrameRead read_daily_frame(MergeReading& reading, std::int32_t hour) {
  return read_input_frame(reading, kDailyUnit, reading.daily, "daily input", hour);
}

FrameRead read_hourly_frame(MergeReading& reading, std::int32_t hour) {
  return read_input_frame(reading, kHourlyUnit, reading.hourly, "hourly input", hour);
}

const GridArray* read_output_frame(MergeReading& reading, const FrameStamp& stamp) {
  OutputTally& merged = reading.merged;
  if (!merged.has_frames_left() || !reading.output->has_next() || !(reading.output->waiting().stamp() == stamp))
    return nullptr;
  begin_call(reading, "merged output", merged.name);
  try {
    // The output's frames come in the order of its stamps: the next one is due now.
    const R2cFrame frame = reading.output->next();
    ++merged.frames_read;
    return frame.values;
  } catch (const r2c_error& e) {
    // Only the file's last frame may be cut short (a run that was stopped while writing);
    // a bad frame before it is a bad file.
    if (e.code() != r2c_error::kind::bad_row || merged.frames_read + 1 < merged.frames_in_file) throw;
    merged.state = OutputFileState::truncated;
    return nullptr;
  }
}

}  // namespace vrenk::report
