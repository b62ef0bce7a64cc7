/*
 * A reader thread fills a ring of frame buffers from one file while the run takes the frames in
 * order. start sizes the ring and launches read_ahead, which waits on slot_free_ for room, fills
 * the slot after the ready frames outside the lock, counts it and signals frame_ready_. front
 * waits until count_ is above 0, and pop advances head_ and frees that slot. The thread ends after
 * a frame with a bad row, an error or no next frame line, or when stop sets stopping_.
 */
#include "gridio/frame_prefetcher.hpp"

#include <sched.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <system_error>

#include "event/keyword_line.hpp"
#include "gridio/r2c_reader_rows.hpp"

namespace vrenk {

bool FramePrefetcher::second_core_available() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  // The affinity count is used when the call succeeds; otherwise the machine's thread count
  // decides.
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores) > 1;
  return std::thread::hardware_concurrency() > 1;
}

std::size_t FramePrefetcher::depth_for(std::int32_t rows, std::int32_t cols, std::uint64_t ring_bytes) {
  // Rows and columns below 1 count as 1, so the division below never divides by zero. A 1000 x
  // 1000 grid takes 4,000,000 bytes, and 25,165,824 / 4,000,000 gives 6 frames; a 10 x 10 grid
  // would give 62,914 frames, which is clamped to 26.
  const std::uint64_t frame_bytes =
      static_cast<std::uint64_t>(std::max(rows, 1)) * static_cast<std::uint64_t>(std::max(cols, 1)) * sizeof(float);
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(ring_bytes / frame_bytes, min_depth, max_depth));
}

bool FramePrefetcher::start(LineReader& file, std::int32_t rows, std::int32_t cols, std::uint64_t ring_bytes) {
  stop();
  try {
    ring_.resize(depth_for(rows, cols, ring_bytes));
    for (FrameAhead& frame : ring_) {
      frame.values.create(rows, cols);
      frame.next_line.reserve(line_capacity);
    }
  } catch (const std::bad_alloc&) {
    // Swapping with an empty vector releases the capacity, not only the elements.
    std::vector<FrameAhead>().swap(ring_);
    return false;
  } catch (const std::length_error&) {
    std::vector<FrameAhead>().swap(ring_);
    return false;
  }
  file_ = &file;
  rows_ = rows;
  cols_ = cols;
  head_ = 0;
  count_ = 0;
  stopping_ = false;
  try {
    thread_ = std::thread([this] { read_ahead(); });
  } catch (const std::system_error&) {
    // The file is released, but the ring buffers stay allocated until the object is started again
    // or destroyed.
    file_ = nullptr;
    return false;
  }
  return true;
}

FrameAhead& FramePrefetcher::front() {
  std::unique_lock lock(mutex_);
  frame_ready_.wait(lock, [this] { return count_ > 0; });
  return ring_[head_];
}

void FramePrefetcher::pop() {
  {
    std::lock_guard lock(mutex_);
    head_ = (head_ + 1) % ring_.size();
    --count_;
  }
  slot_free_.notify_one();
}

void FramePrefetcher::stop() noexcept {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  slot_free_.notify_one();
  thread_.join();
  file_ = nullptr;
}

void FramePrefetcher::read_ahead() {
  for (;;) {
    FrameAhead* frame = nullptr;
    {
      std::unique_lock lock(mutex_);
      slot_free_.wait(lock, [this] { return stopping_ || count_ < ring_.size(); });
      if (stopping_) return;
      frame = &ring_[(head_ + count_) % ring_.size()];
    }
    // The read runs outside the lock, so front and pop never wait on parsing; the run cannot touch
    // this slot because count_ does not include it yet.
    const bool more = read_one(*frame);
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    frame_ready_.notify_one();
    if (!more) return;
  }
}

// Reads one frame's rows and looks for the next frame line, as the reader does when the
// frame is due: only a line that begins with ':' in its first column can be one.
bool FramePrefetcher::read_one(FrameAhead& frame) {
  frame.bad_row = 0;
  frame.error = nullptr;
  frame.next_found = false;
  try {
    frame.bad_row = read_frame_rows(*file_, frame.values, rows_, cols_);
    if (frame.bad_row != 0) return false;
    frame.next_found = next_frame_line(*file_, frame.next_line, keyword_, value_);
    return frame.next_found;
  } catch (...) {
    frame.error = std::current_exception();
    return false;
  }
}

}  // namespace vrenk
