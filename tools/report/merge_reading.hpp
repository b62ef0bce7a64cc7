#pragma once
// The report's only use of the project's r2c reader. The two inputs of an event are read
// hour by hour exactly as vrenk reads them (one reader state, so the daily header read
// last fixes the hour numbering of both files); the merged output is read with a reader
// state of its own, so its frame numbered 1 cannot move the inputs' time reference, and
// each output frame is looked for by the stamp of the hourly frame it was made from.
#include <cstdint>
#include <sstream>
#include <string>

#include "common/run_state.hpp"
#include "gridio/r2c_reader_state.hpp"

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

/// The reader's view of one run: the Run record (its console captured), the two reader
/// states and the stamp each file's next frame carries.
struct MergeReading {
  MergeReading() : run(console_text, no_keyboard) {}
  MergeReading(const MergeReading&) = delete;
  MergeReading& operator=(const MergeReading&) = delete;

  std::ostringstream console_text;  // what the readers write to the console
  std::istringstream no_keyboard;   // a warning that waits for Enter goes on at once
  Run run;
  R2cReaderState inputs;
  R2cReaderState output;
  FrameStamp hourly_stamp, daily_stamp, output_stamp;
  FileTally hourly, daily;
  OutputTally merged;
  std::string warnings;  // reader warnings of this event's header reads (grid mismatch, first frame)

  // What is being read, for the message when a reader stops: the role ("hourly input"),
  // the file, and where the console text of the current call starts.
  const char* role = "";
  const std::string* file = nullptr;
  std::streamoff console_mark = 0;
};

/// The console lines written since the current reader call began.
std::string lines_of_current_call(MergeReading& reading);

/// Opens the event's hourly and daily input (in that order, as vrenk does) and the output
/// named in the file-name table. `hour` is the event's first hour number.
void open_event_files(MergeReading& reading, std::int32_t hour);

/// Reads the daily frame due at `hour`, if any, into `reading.run.inarray`.
bool read_daily_frame(MergeReading& reading, std::int32_t hour);
/// Reads the hourly frame due at `hour`, if any; `stamp` gets the stamp of the frame read.
bool read_hourly_frame(MergeReading& reading, std::int32_t hour, FrameStamp& stamp);
/// Reads the output's next frame when it carries `stamp`. A file that ends inside its last
/// frame becomes `truncated`; any other bad frame stops like a bad input.
bool read_output_frame(MergeReading& reading, const FrameStamp& stamp);

}  // namespace vrenk::report
