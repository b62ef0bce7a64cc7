#pragma once
// The frame count scan reads a whole input before the first hour, and on a large file it
// is the longest stretch of the run in which one core works alone. The second half of the
// file can be scanned on a thread of its own meanwhile: that thread only collects what it
// meets (the frame lines as they stand, where a read failed, and the last line beginning
// with ':' before that), and the run's thread takes those lines in file order exactly as
// if it had read them itself, so every count, reference and message of the scan stays
// what one pass over the file gives.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/worker_thread.hpp"

namespace vrenk::r2c::detail {

/// What the scan of a part of a file found.
struct FrameLinesFound {
  /// A frame line: its file offset and where its text stands in `texts`.
  struct Line {
    std::uint64_t offset = 0;
    std::size_t begin = 0, size = 0;
  };
  std::vector<Line> lines;   // the lines whose keyword is ":frame", in file order
  std::string texts;         // their texts as read, each cut to the reader's line capacity
  std::string last_line;     // the last line beginning with ':', as read and cut; empty: none
  bool read_failed = false;  // a read failed after the last of `lines`
  // The thread stopped collecting (its memory bound) at the line starting here: the scan
  // of the rest of the file is the caller's.
  std::optional<std::uint64_t> resume_at;
  bool usable = false;  // false: the part could not be scanned (no thread, no memory)

  std::string_view text(const Line& line) const { return std::string_view(texts).substr(line.begin, line.size); }
};

/// Scans the part of a file from the first line that begins at or after an offset, on a
/// thread of its own.
class FrameLineScan {
 public:
  /// Texts collected at most; a file with more frame lines than this holds is scanned
  /// further by the caller.
  static constexpr std::size_t max_text_bytes = std::size_t{16} << 20;

  FrameLineScan() = default;
  FrameLineScan(const FrameLineScan&) = delete;
  FrameLineScan& operator=(const FrameLineScan&) = delete;
  /// Stops the thread at its next line and waits for it.
  ~FrameLineScan();

  /// Starts the scan of `path` from the first line beginning at `from` (above 0) or later;
  /// false when no thread could be started.
  bool start(const std::string& path, std::uint64_t from);
  /// Waits for the scan to end and hands over what it found.
  FrameLinesFound& finish();

 private:
  void scan() noexcept;

  std::string path_;
  std::uint64_t from_ = 0;
  FrameLinesFound found_;
  std::atomic<bool> cancel_{false};
  WorkerThread thread_;  // last: joined before the members it uses go
};

}  // namespace vrenk::r2c::detail
