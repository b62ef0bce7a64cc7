#include "merge_reading.hpp"

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "driver/merge_step.hpp"  // vrenk's handles and file-name slots, so the reader's messages name the same
#include "gridio/r2c_reader.hpp"

namespace vrenk::report {

namespace {

void begin_call(MergeReading& reading, const char* role, const std::string& file) {
  reading.role = role;
  reading.file = &file;
  reading.console_mark = reading.console_text.tellp();
}

// A header read; what it warned about is kept for the report.
void read_header(MergeReading& reading, R2cReaderState& state, std::int32_t unit, std::int32_t slot, std::int32_t hour,
                 FileTally& tally, const char* role) {
  tally.name = reading.run.fln[slot];
  tally.frames_read = 0;
  begin_call(reading, role, tally.name);
  bool found = false;
  read_r2c(reading.run, state, unit, slot, '1', hour, found);
  tally.frames_in_file = state.r2c_header.frame_count;
  const std::string said = lines_of_current_call(reading);
  if (said.find("Mismatch between") != std::string::npos)
    reading.warnings += tally.name + ": its grid differs from the pdl grid (vrenk warns and reads it on)\n";
  if (said.find("first frame not labeled") != std::string::npos)
    reading.warnings += tally.name + ": its first frame is not on hour 1 (vrenk warns and reads it there)\n";
}

bool read_input_frame(MergeReading& reading, std::int32_t unit, std::int32_t slot, std::int32_t hour,
                      FrameStamp& file_stamp, FileTally& tally, const char* role) {
  begin_call(reading, role, tally.name);
  Run& run = reading.run;
  run.nextframe = file_stamp;  // the reader keeps one stamp for all files
  bool found = false;
  read_r2c(run, reading.inputs, unit, slot, '0', hour, found);
  file_stamp = run.nextframe;
  if (found) ++tally.frames_read;
  return found;
}

bool ends_inside_header(const std::string& said) { return said.find("Stopped in read_r2c @115") != std::string::npos; }

}  // namespace

std::string lines_of_current_call(MergeReading& reading) {
  const std::string text = reading.console_text.str();
  const auto mark = static_cast<std::size_t>(reading.console_mark);
  return mark < text.size() ? text.substr(mark) : std::string();
}

void open_event_files(MergeReading& reading, std::int32_t hour) {
  Run& run = reading.run;
  reading.warnings.clear();
  read_header(reading, reading.inputs, kHourlyUnit, kHourlySlot, hour, reading.hourly, "hourly input");
  reading.hourly_stamp = run.nextframe;
  read_header(reading, reading.inputs, kDailyUnit, kDailySlot, hour, reading.daily, "daily input");
  reading.daily_stamp = run.nextframe;

  OutputTally& merged = reading.merged;
  merged = OutputTally{};
  merged.name = run.fln[kOutputSlot];
  if (!file_exists(merged.name)) return;
  try {
    read_header(reading, reading.output, kOutputUnit, kOutputSlot, hour, merged, "merged output");
  } catch (const fatal_stop&) {
    // A run stopped before its first frames were written leaves a header cut short.
    if (!ends_inside_header(lines_of_current_call(reading))) throw;
    merged.state = OutputFileState::no_header;
    return;
  }
  merged.state = OutputFileState::reading;
  reading.output_stamp = run.nextframe;
}

bool read_daily_frame(MergeReading& reading, std::int32_t hour) {
  return read_input_frame(reading, kDailyUnit, kDailySlot, hour, reading.daily_stamp, reading.daily, "daily input");
}

bool read_hourly_frame(MergeReading& reading, std::int32_t hour, FrameStamp& stamp) {
  stamp = reading.hourly_stamp;  // before the call: the stamp of the frame it reads
  return read_input_frame(reading, kHourlyUnit, kHourlySlot, hour, reading.hourly_stamp, reading.hourly,
                          "hourly input");
}

bool read_output_frame(MergeReading& reading, const FrameStamp& stamp) {
  OutputTally& merged = reading.merged;
  if (!merged.has_frames_left() || !(reading.output_stamp == stamp)) return false;
  Run& run = reading.run;
  R2cReaderState& state = reading.output;
  begin_call(reading, "merged output", merged.name);
  run.nextframe = reading.output_stamp;
  bool found = false;
  try {
    // The output's frames come in the order of its stamps: the next one is due now.
    read_r2c(run, state, kOutputUnit, kOutputSlot, '0',
             static_cast<std::int32_t>(state.units[static_cast<std::size_t>(kOutputUnit)].frameHour), found);
  } catch (const fatal_stop&) {
    // Only the file's last frame may be cut short (a run that was stopped while writing);
    // a bad frame before it is a bad file.
    if (merged.frames_read + 1 < merged.frames_in_file) throw;
    merged.state = OutputFileState::truncated;
    return false;
  }
  reading.output_stamp = run.nextframe;
  if (found) ++merged.frames_read;
  return found;
}

}  // namespace vrenk::report
