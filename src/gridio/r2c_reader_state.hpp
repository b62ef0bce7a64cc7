#pragma once
// What the r2c reader keeps between calls: per handle the open file, the hour number of
// its next frame and the file's own frame dimensions; for all files the time reference.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/grid_array.hpp"
#include "common/line_reader.hpp"
#include "common/run_state.hpp"
#include "event/keyword_line.hpp"
#include "gridio/frame_prefetcher.hpp"
#include "gridio/r2c_format.hpp"

namespace vrenk {

/// One file handle of the reader.
struct R2cUnit {
  std::int64_t frameHour = 0;              // hour number of the frame to be read next
  std::unique_ptr<LineReader> file;        // made at the handle's first open (1 MB buffer each)
  std::int32_t xcount = 0, ycount = 0;     // the file's frame dimensions; a negative count is 0
  GridArray frame;                         // the frame read last, when it is not read ahead
  std::unique_ptr<FramePrefetcher> ahead;  // reads the file's next frames while the run works
  bool holds_ahead = false;                // the run holds the front frame read ahead
  // Memory for the frames read ahead, set by the caller before the header read.
  std::uint64_t read_ahead_bytes = FramePrefetcher::default_ring_bytes;
  // What the end of an event reports about frames that were never read.
  std::int64_t frames_counted = 0;    // frame lines found by the header's count scan
  std::int64_t frames_read = 0;       // frames read in frame mode since the header read
  FrameStamp waiting_stamp;           // stamp of the frame to be read next (hour: frameHour)
  std::int64_t waiting_found_at = 0;  // hour of the call whose read-ahead found that frame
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
  bool read_ahead = FramePrefetcher::second_core_available();
  // The frame count scan of a file with at least this many bytes after its header is split
  // in two halves, the second scanned on a thread of its own (only where files are read ahead).
  std::uint64_t split_scan_bytes = std::uint64_t{8} << 20;
  R2cHeader r2c_header;
  FrameHeader frame_header;
  // Work texts, kept so that the per-line paths do not allocate.
  std::string line;
  KeywordLine keyword_line;
};

}  // namespace vrenk
