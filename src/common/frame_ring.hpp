#pragma once
// Frames made in order on a helper thread while the caller works on the ones before: a
// ring of frame buffers between one producer and one consumer. Every reader that reads
// ahead (r2c files, NetCDF steps) uses this one.
//
// The producer makes frame 0, 1, 2, ... into the buffers; the consumer takes them in the
// same order, each valid until it takes the next. When the source ends or making a frame
// fails, the ring is over: the frames made before are still handed out, then the request
// for the failed frame throws its error, and every further request returns the end at
// once. No request after the end waits.
//
// With a batch above 1, a side that has to wait for the other waits for a batch (frames to
// take, or buffers to fill) rather than for one, so that the two wake each other a few
// times per ring instead of once per frame.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "common/worker_thread.hpp"

namespace vrenk {

template <typename Frame>
class FrameRing {
 public:
  /// Makes frame `index` into `frame` (a buffer that held an earlier frame); false when the
  /// source has no such frame. What it throws is held for the consumer.
  using Produce = std::function<bool(std::size_t index, Frame& frame)>;

  FrameRing() = default;
  FrameRing(const FrameRing&) = delete;
  FrameRing& operator=(const FrameRing&) = delete;
  ~FrameRing() { stop(); }

  /// The buffers, to be made ready (sized) before `start`; at least two.
  std::vector<Frame>& buffers() { return buffers_; }

  /// Starts making frames 0 .. `count` - 1, or up to the end of the source. False when no
  /// thread can be had: nothing is made and the caller makes its frames itself.
  bool start(Produce produce, std::size_t count = SIZE_MAX, std::size_t batch = 1) {
    stop();
    if (buffers_.size() < 2) return false;
    produce_ = std::move(produce);
    count_ = count;
    batch_ = std::clamp<std::size_t>(batch, 1, buffers_.size() / 2);
    taken_ = made_ = released_ = wanted_ = 0;
    error_ = nullptr;
    over_ = stopping_ = maker_waits_ = taker_waits_ = false;
    return thread_.start([this]() noexcept { make_frames(); });
  }
  bool running() const { return thread_.joinable(); }

  /// The next frame, waiting until it is made; nullptr after the last one. Throws the error
  /// of the frame that failed when that frame is asked for.
  Frame* next() {
    if (!thread_.joinable()) return nullptr;
    std::unique_lock lock(mutex_);
    // The frame handed out before is done with: its buffer may be filled again.
    released_ = taken_;
    if (maker_waits_ && made_ - released_ <= buffers_.size() - batch_) room_.notify_one();
    if (made_ <= taken_ && !over_) {
      wanted_ = std::min(taken_ + batch_, count_);
      taker_waits_ = true;
      made_frames_.wait(lock, [&] { return made_ >= wanted_ || over_; });
      taker_waits_ = false;
    }
    if (made_ > taken_) return &buffers_[taken_++ % buffers_.size()];
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    return nullptr;
  }

  /// Ends making frames after the one in hand and waits for the thread; the ring is then
  /// over, and frames not taken are dropped.
  void stop() noexcept {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    room_.notify_one();
    thread_.join();
    made_ = taken_;
  }

 private:
  void make_frames() noexcept {
    const std::size_t size = buffers_.size();
    for (std::size_t index = 0; index < count_; ++index) {
      {
        // The buffer of this frame is free once the consumer is past the frame that used it
        // last; when the ring is full, wait until a batch of buffers is free.
        std::unique_lock lock(mutex_);
        if (!stopping_ && index - released_ >= size) {
          maker_waits_ = true;
          room_.wait(lock, [&] { return stopping_ || index - released_ <= size - batch_; });
          maker_waits_ = false;
        }
        if (stopping_) break;
      }
      std::exception_ptr error;
      bool present = false;
      try {
        present = produce_(index, buffers_[index % size]);
      } catch (...) {
        error = std::current_exception();
      }
      bool wake = false;
      {
        std::lock_guard lock(mutex_);
        if (error || !present) {
          error_ = error;
          break;
        }
        made_ = index + 1;
        wake = taker_waits_ && made_ >= wanted_;
      }
      if (wake) made_frames_.notify_one();
    }
    {
      std::lock_guard lock(mutex_);
      over_ = true;
    }
    made_frames_.notify_one();
  }

  std::vector<Frame> buffers_;
  Produce produce_;
  std::size_t count_ = 0;
  std::size_t batch_ = 1;
  std::size_t taken_ = 0;  // frames handed to the consumer (the consumer's own)
  // Shared, under mutex_:
  std::size_t made_ = 0;      // frames made, in order
  std::size_t released_ = 0;  // frames the consumer is done with
  std::size_t wanted_ = 0;    // frames made that the waiting consumer wants
  std::exception_ptr error_;  // what making the frame after the last one made threw
  bool over_ = false;         // no frame will be made any more
  bool stopping_ = false, maker_waits_ = false, taker_waits_ = false;
  std::mutex mutex_;
  std::condition_variable room_, made_frames_;
  WorkerThread thread_;  // last: joined before the members it uses go
};

}  // namespace vrenk
