#pragma once
// What the program's r2c reading keeps between calls: per handle the open file, the hour
// number of its next frame and what the end of an event reports about it; for all files
// the time reference on which their frames count hours.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/frame_stamp.hpp"
#include "r2c/r2c.hpp"

namespace vrenk {

/// One file handle.
struct R2cUnit {
  std::int64_t frameHour = 0;           // hour number of the frame to be read next
  std::optional<r2c::Reader> file;      // the file opened by the last header read of the handle
  bool open = false;                    // a frame of the file is still to be read
  std::int32_t xcount = 0, ycount = 0;  // the file's frame dimensions; a negative count is 0
  // Memory for the frames read ahead, set by the caller before the header read.
  std::uint64_t read_ahead_bytes = r2c::ReadOptions{}.read_ahead_bytes;
  // What the end of an event reports about frames that were never read.
  std::int64_t frames_counted = 0;    // frame lines found by the header's count
  std::int64_t frames_read = 0;       // frames read in frame mode since the header read
  FrameStamp waiting_stamp;           // stamp of the frame to be read next (hour: frameHour)
  std::int64_t waiting_found_at = 0;  // hour of the call that found that frame
  // What the header read warned about.
  bool grid_differs = false;          // the header's grid is not the run's
  std::int64_t first_frame_hour = 1;  // the hour number of the first frame (read at hour 1 in any case)

  /// Whether a frame of the file can still be read: from the header read until the frame
  /// after which the file ended.
  bool is_open() const { return file && open; }
};

struct R2cReaderState {
  static constexpr std::int32_t max_unit = 999;

  R2cReaderState() : units(static_cast<std::size_t>(max_unit) + 1) {}

  std::vector<R2cUnit> units;  // handles 1 .. max_unit (slot 0 unused)
  // Julian day and hour of the frame numbered 1 in the last header read that had one;
  // shared by all files so that their frames count hours on one scale.
  std::int64_t ref_day = 0;
  std::int64_t ref_hour = 0;
  // Whether files are read ahead on threads of their own: only where a second core can do it.
  bool read_ahead = second_core_available();
  // Frames are read ahead only where it pays: large enough frames from long enough files
  // (see `r2c::ReadOptions`).
  std::uint64_t read_ahead_min_cells = r2c::ReadOptions{}.read_ahead_min_cells;
  std::uint64_t read_ahead_min_laps = r2c::ReadOptions{}.read_ahead_min_laps;
  // The frame count of a file with at least this many bytes after its header is split in
  // two halves, the second counted on a thread of its own (only where files are read ahead).
  std::uint64_t split_scan_bytes = r2c::ReadOptions{}.split_scan_bytes;
  // What a fault of a file does: the program writes its message lines and stops the run
  // (`fatal_stop`); a tool that follows the program's reading gets an `input_fault`.
  bool stop_run_on_error = true;
};

}  // namespace vrenk
