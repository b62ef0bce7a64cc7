#pragma once
// Reads the frames of one r2c file ahead of the run, on a thread of its own, into a small
// ring of frame buffers, so that parsing the next frames overlaps the merge and the writing
// of the hour in hand. Nothing found ahead is acted on here: a row that cannot be read, the
// end of the file or a read error stays with its frame and comes to light only when the run
// takes that frame, so a run stops at the same point, with the same lines before it, as a
// run that reads each frame when it is due.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/grid_array.hpp"
#include "common/line_reader.hpp"

namespace vrenk {

/// One frame read ahead: its values, and what the read met after them.
struct FrameAhead {
  GridArray values;          // rows x columns as the file declares them, beyond them 0
  std::int32_t bad_row = 0;  // the first row that could not be read; 0 when all were read
  std::exception_ptr error;  // a read error met in the frame or on the way to the next one
  bool next_found = false;   // a next frame line follows: `next_line`
  std::string next_line;     // that line as read, cut to the reader's line capacity
};

class FramePrefetcher {
 public:
  // The run takes an hourly frame each hour but writes a day's frames at the day's end; a
  // ring that holds a day of frames keeps the reading going through that burst. Large
  // grids get fewer frames, within the memory the caller gives the ring.
  static constexpr std::size_t max_depth = 26;
  static constexpr std::size_t min_depth = 2;
  static constexpr std::uint64_t default_ring_bytes = std::uint64_t{24} << 20;
  /// Whether this process may run on more than one core (its CPU affinity, not only the
  /// machine's count): on one core, reading ahead only adds switches between threads.
  static bool second_core_available();
  /// Frames held ahead for a grid of `rows` x `cols` in `ring_bytes`.
  static std::size_t depth_for(std::int32_t rows, std::int32_t cols, std::uint64_t ring_bytes);

  FramePrefetcher() = default;
  FramePrefetcher(const FramePrefetcher&) = delete;
  FramePrefetcher& operator=(const FramePrefetcher&) = delete;
  ~FramePrefetcher() { stop(); }

  /// Takes `file`, placed at the first data row of a frame, and starts reading frames of
  /// `rows` x `cols` from it into a ring of at most `ring_bytes` (at least two frames). False (nothing started, the
  /// file untouched) when the buffers or the thread cannot be had: the caller then reads the frames itself.
  bool start(LineReader& file, std::int32_t rows, std::int32_t cols, std::uint64_t ring_bytes = default_ring_bytes);
  bool running() const { return thread_.joinable(); }

  /// The next frame of the file, waiting until it is read; valid until `pop`.
  FrameAhead& front();
  /// Hands the front frame's buffer back for the frames after it.
  void pop();
  /// Ends reading ahead and joins the thread; the file is the caller's again, at wherever
  /// the thread left it.
  void stop() noexcept;

 private:
  void read_ahead();
  bool read_one(FrameAhead& frame);

  LineReader* file_ = nullptr;
  std::int32_t rows_ = 0, cols_ = 0;
  std::vector<FrameAhead> ring_;
  std::size_t head_ = 0;   // the frame the run takes next
  std::size_t count_ = 0;  // frames read and not yet handed back
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable frame_ready_;
  std::condition_variable slot_free_;
  std::thread thread_;
  // The thread's own work texts for splitting frame lines.
  std::string keyword_, value_;
};

}  // namespace vrenk
