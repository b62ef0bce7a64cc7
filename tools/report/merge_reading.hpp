#pragma once
// How the report reads a merge: the two inputs of an event hour by hour through the
// program's own schedule (the same files in the same order, the same hour numbering, the
// same frames skipped), and the merged output frame by frame through the r2c library, each
// output frame looked for by the stamp of the hourly frame it was made from. A fault of a
// file comes as `r2c_error`.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "common/run_state.hpp"
#include "gridio/r2c_reader.hpp"
#include "r2c/r2c_reader.hpp"

namespace vrenk::report {

/// Frames of one file of one event: how many the file holds and how many were read.
struct FileTally {
  std::string name;                 // as the event file gives it
  std::int64_t frames_in_file = 0;  // counted by the reader's header scan
  std::int64_t frames_read = 0;
  std::int64_t unread() const { return frames_in_file - frames_read; }
};

/// What became of the merged output file of an event.
enum class OutputFileState {
  absent,     // no such file: vrenk did not run, or stopped before the event
  no_header,  // the file ends inside its header
  reading,    // frames are being read
  truncated,  // the file ends inside a frame: the run was cut off while writing
};

struct OutputTally : FileTally {
  OutputFileState state = OutputFileState::absent;
  bool has_frames_left() const { return state == OutputFileState::reading && frames_read < frames_in_file; }
};

/// The reading of one run: the Run record that the program's readers use (its console
/// captured), the inputs' reading state and the output file.
struct MergeReading {
  MergeReading() : run(console_text, no_keyboard) { inputs.stop_run_on_error = false; }
  MergeReading(const MergeReading&) = delete;
  MergeReading& operator=(const MergeReading&) = delete;

  std::ostringstream console_text;  // what the program's readers write to the console
  std::istringstream no_keyboard;   // a warning that waits for Enter goes on at once
  Run run;
  R2cReaderState inputs;
  std::unique_ptr<R2cReader> output;
  FileTally hourly, daily;
  OutputTally merged;
  std::string warnings;  // what the inputs' header reads warned about, one per line

  // What is being read, for the message when a reader stops: the role ("hourly input"),
  // the file, and where the console text of the current call starts.
  const char* role = "";
  const std::string* file = nullptr;
  std::streamoff console_mark = 0;
};

/// The console lines written since the current reader call began.
std::string lines_of_current_call(MergeReading& reading);

/// Opens the event's hourly and daily input (in that order, as vrenk does) and the output
/// named in the file-name table.
void open_event_files(MergeReading& reading);

/// The daily frame due at `hour`, if any.
FrameRead read_daily_frame(MergeReading& reading, std::int32_t hour);
/// The hourly frame due at `hour`, if any.
FrameRead read_hourly_frame(MergeReading& reading, std::int32_t hour);
/// The output's next frame when it carries `stamp`, else nothing. A file that ends inside
/// its last frame becomes `truncated`; any other bad frame is an error like a bad input.
const GridArray* read_output_frame(MergeReading& reading, const FrameStamp& stamp);

}  // namespace vrenk::report
