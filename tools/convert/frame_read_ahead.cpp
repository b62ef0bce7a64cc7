#include "frame_read_ahead.hpp"

namespace vrenk::convert {

FrameReadAhead::FrameReadAhead(Produce produce, std::size_t count, std::size_t cells)
    : produce_(std::move(produce)), count_(count) {
  for (Frame& slot : slots_) slot.values.resize(cells);
  thread_ = std::thread([this] { run(); });
}

FrameReadAhead::~FrameReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void FrameReadAhead::run() {
  for (std::size_t index = 0; index < count_; ++index) {
    const std::size_t slot = index % 2;
    {
      // Wait until the caller has moved past the frame that last used this buffer.
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return stop_ || !filled_[slot]; });
      if (stop_) return;
    }
    Frame& frame = slots_[slot];
    std::exception_ptr error;
    bool present = false;
    try {
      present = produce_(index, frame);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      errors_[slot] = error;
      present_[slot] = present;
      filled_[slot] = true;
    }
    changed_.notify_all();
    if (error || !present) return;
  }
}

const FrameReadAhead::Frame* FrameReadAhead::next() {
  if (taken_ >= count_) return nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  // The frame handed out before is done with: its buffer may be filled again.
  if (taken_ > 0) filled_[(taken_ - 1) % 2] = false;
  changed_.notify_all();
  const std::size_t slot = taken_ % 2;
  changed_.wait(lock, [&] { return filled_[slot]; });
  if (errors_[slot]) {
    taken_ = count_;  // nothing follows a failed frame
    std::rethrow_exception(errors_[slot]);
  }
  if (!present_[slot]) {
    taken_ = count_;
    return nullptr;
  }
  ++taken_;
  return &slots_[slot];
}

}  // namespace vrenk::convert
