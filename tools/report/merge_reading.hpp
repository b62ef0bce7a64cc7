#pragma once
// How the report reads a merge: the two inputs of an event hour by hour through the
// program's own schedule (the same files in the same order, the same hour numbering, the
// same frames skipped), and the merged output frame by frame through the r2c library, each
// output frame looked for by the stamp of the hourly frame it was made from. A fault of an
// input comes as `input_fault`, one of the output as `r2c::error`.
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "gridio/r2c_reader.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::report {

/// Values below 0 or not a number in the frames of an input that were read: missing-value
/// codes (-999, -9999) or faults of the data, which the merge takes as values like any other.
struct NegativeValues {
  std::int64_t count = 0;
  std::int64_t missing_codes = 0;  // of them: NaN, or all nines (-99, -999, -9999, -99.9, ...)
  float smallest = 0;              // the smallest number among them (NaN: only NaN)
  // The first: its frame (in file order, from 1) with its stamp, its row and column (from 1).
  std::int64_t first_frame = 0;
  FrameStamp first_stamp;
  std::int32_t first_row = 0, first_col = 0;
  float first_value = 0;

  /// Looks at every value of a frame of the file.
  void scan(const r2c::Frame& frame, std::int64_t frame_number, const FrameStamp& stamp);
};

/// Whether a value below 0 reads as a missing-value code: NaN, or nines only (-99, -999,
/// -9999.0, -99.99) from -99 down, or a fill value of -1e20 and below.
bool is_missing_code(float value);

/// Why the frames of an input that were not read were not read. Reading a file stops at
/// the first frame it cannot read: every frame after it goes unread for the same cause.
enum class UnreadCause {
  none,            // every frame was read
  file_ended,      // the file ended before its frame count: a ":Frame" line not in column 1
  hour_passed,     // the next frame was due at an hour that had passed when it was reached
  repeated_stamp,  // ... because its stamp repeats the frame before it
  stamp_back,      // ... because its stamp goes back in time
  after_event,     // the next frame is due after the event's last hour
  not_reached,     // the run stopped before the frames were due
};

/// Frames of one file of one event: how many the file holds and how many were read.
struct FileTally {
  std::string name;                 // as the event file gives it
  std::int64_t frames_in_file = 0;  // counted by the reader's header scan
  std::int64_t frames_read = 0;
  std::int64_t unread() const { return frames_in_file - frames_read; }
  std::int32_t rows = 0, cols = 0;  // of its frames, from its header

  // Inputs: the stamps of the frames read, the frame that waits, and the values below 0.
  bool any_read = false;
  FrameStamp first_stamp, last_stamp;
  std::int64_t stamp_hour_changes = 0;  // frames stamped at another hour of the day than the first
  UnreadCause cause = UnreadCause::none;
  FrameStamp waiting_stamp;   // the frame that was not read, with the hour it was due at
  std::int64_t due_hour = 0;  // ... and the hour the file reached it
  std::int64_t reached_at = 0;
  NegativeValues negative;
};

/// What became of the merged output file of an event.
enum class OutputFileState {
  absent,      // no such file: vrenk did not run, or stopped before the event
  no_header,   // the file ends inside its header
  reading,     // frames are being read
  truncated,   // the file ends inside a frame: the run was cut off while writing
  unreadable,  // a frame before the last cannot be read: the file is damaged
};

struct OutputTally : FileTally {
  OutputFileState state = OutputFileState::absent;
  bool partial = false;    // read from NAME.partial: the run that wrote it stopped
  std::string read_name;   // the file read: the name or NAME.partial
  std::string older_than;  // an input written after the output, when there is one
  std::string fault;       // what made it unreadable
  // Values written as asterisks (that did not fit their field): count, and the first.
  std::int64_t asterisks = 0;
  std::int64_t asterisk_frame = 0;
  FrameStamp asterisk_stamp;
  std::int32_t asterisk_row = 0;
  std::int64_t asterisk_col = 0;
  bool has_frames_left() const { return state == OutputFileState::reading && frames_read < frames_in_file; }
};

/// Where and why reading stopped before the end of the run: an input that cannot be read
/// (vrenk stops there too), or an event file or input header of a later event.
struct ReadingStop {
  bool stopped = false;
  std::int32_t event = 0;
  std::int32_t hour = 0;  // the event's hour, 0 before the first
  std::string role;       // "daily input", ...
  std::string file;
  std::string what;                // the report's own account: file, line, place and text
  std::vector<std::string> lines;  // the lines vrenk writes for it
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
  std::optional<r2c::Reader> output;
  r2c::Frame output_frame;  // the output frame read last
  FileTally hourly, daily;
  OutputTally merged;
  std::string warnings;  // what the inputs' header reads warned about, one per line
  ReadingStop stop;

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
/// its last frame becomes `truncated`, one with a bad frame before it `unreadable`.
/// Fields of asterisks are read as NaN and counted.
const r2c::Frame* read_output_frame(MergeReading& reading, const FrameStamp& stamp);

/// After the event's last hour: why the inputs' frames that were not read were not.
void note_unread_causes(MergeReading& reading, std::int32_t last_hour);

/// The report's account of an r2c file's fault: the file, the line, the place in the frame
/// and the offending text, in the r2c library's words.
std::string fault_account(const r2c::error& e);

}  // namespace vrenk::report
