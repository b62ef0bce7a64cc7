#include "frame_read_ahead.hpp"

#include <algorithm>

namespace vrenk::convert {

FrameReadAhead::FrameReadAhead(Produce produce, std::size_t count, std::size_t cells, std::size_t slots)
    : produce_(std::move(produce)), count_(count), slots_(std::max<std::size_t>(slots, 2)) {
  batch_ = slots_.size() >= 4 ? slots_.size() / 2 : 1;
  for (Frame& slot : slots_) slot.values.resize(cells);
  thread_ = std::thread([this] { run(); });
}

FrameReadAhead::~FrameReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  room_.notify_one();
  thread_.join();
}

void FrameReadAhead::run() {
  const std::size_t slots = slots_.size();
  for (std::size_t index = 0; index < count_; ++index) {
    {
      // The buffer of this frame is free once the caller is past the frame that used it
      // last; when the ring is full, wait until a batch of buffers is free.
      std::unique_lock<std::mutex> lock(mutex_);
      if (!stop_ && index - released_ >= slots) {
        maker_waits_ = true;
        room_.wait(lock, [&] { return stop_ || index - released_ <= slots - batch_; });
        maker_waits_ = false;
      }
      if (stop_) return;
    }
    Frame& frame = slots_[index % slots];
    std::exception_ptr error;
    bool present = false;
    try {
      present = produce_(index, frame);
    } catch (...) {
      error = std::current_exception();
    }
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (error || !present) {
        last_ = index;
        error_ = error;
      } else {
        made_ = index + 1;
      }
      wake = taker_waits_ && (made_ >= wanted_ || last_ != SIZE_MAX);
    }
    if (wake) made_frames_.notify_one();
    if (error || !present) return;
  }
}

const FrameReadAhead::Frame* FrameReadAhead::next() {
  if (taken_ >= count_) return nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  // The frames handed out before are done with: their buffers may be filled again.
  released_ = taken_;
  if (maker_waits_ && made_ - released_ <= slots_.size() - batch_) room_.notify_one();
  if (made_ <= taken_ && last_ != taken_) {
    // Nothing made yet: wait for a batch of frames, or for the end of the source.
    wanted_ = std::min(taken_ + batch_, count_);
    taker_waits_ = true;
    made_frames_.wait(lock, [&] { return made_ >= wanted_ || last_ != SIZE_MAX; });
    taker_waits_ = false;
  }
  if (last_ == taken_) {
    taken_ = count_;  // nothing follows a failed frame or the end
    if (error_) std::rethrow_exception(error_);
    return nullptr;
  }
  return &slots_[taken_++ % slots_.size()];
}

}  // namespace vrenk::convert
