#pragma once
// What the report learns of each file of an event as it reads it: the inputs' frames (as
// vrenk reads them, through the project library's schedule) with their stamps and values
// below 0, why frames went unread, and the merged output with its state and fields of
// asterisks.
#include <cstdint>
#include <optional>
#include <string>

#include "common/frame_stamp.hpp"
#include "project/event_inputs.hpp"
#include "project/output_fill.hpp"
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
  bool any_read = false;
  FrameStamp first_stamp, last_stamp;  // of the frames read
};

/// An input of an event: its tally as the project library's schedule kept it (grid, first
/// frame's hour, the frame that waits), and what the report makes of its frames.
struct InputRecord : FileTally {
  project::InputTally schedule;          // as the reading left it
  std::int64_t stamp_hour_changes = 0;   // frames stamped at another hour of the day than the first
  std::int64_t frames_without_rain = 0;  // frames read with no value above 0
  UnreadCause cause = UnreadCause::none;
  NegativeValues negative;

  /// Takes the counts and stamps from the schedule's tally.
  void take(const project::InputTally& tally);
  /// Looks at a frame just read, with the schedule's tally as it stands after the read.
  void frame_read(const r2c::Frame& frame, const project::InputTally& live);
  /// After the event's last hour (or a stop): why the frames that were not read were not.
  void note_unread_cause(std::int32_t last_hour, bool stopped_in_event);
};

/// What became of the merged output file of an event.
enum class OutputFileState {
  absent,       // no such file: vrenk did not run, or stopped before the event
  not_written,  // the run stopped before it wrote this event's output (at the event's start)
  no_header,    // the file ends inside its header
  bad_header,   // its header cannot be read (`fault`)
  reading,      // frames are being read
  truncated,    // the file ends inside a frame: the run was cut off while writing
  unreadable,   // a frame before the last cannot be read (`fault`)
};

struct OutputRecord : FileTally {
  OutputFileState state = OutputFileState::absent;
  bool partial = false;               // read from NAME.partial: the run that wrote it stopped
  std::string read_name;              // the file read: the name or NAME.partial
  std::string older_than;             // an input written after the output, when there is one
  std::string fault;                  // what the r2c library says is wrong with it
  std::optional<r2c::Header> header;  // as read, once it could be
  project::OutputFill fill;           // the fill of dry cell-days its header names
  // Values written as asterisks (that did not fit their field): count, and the first.
  std::int64_t asterisks = 0;
  std::int64_t asterisk_frame = 0;
  FrameStamp asterisk_stamp;
  std::int32_t asterisk_row = 0;
  std::int64_t asterisk_col = 0;
  bool has_frames_left() const { return state == OutputFileState::reading && frames_read < frames_in_file; }
};

}  // namespace vrenk::report
