/*
 * Makes frames ahead in a ring of buffers on a second thread when FrameRing starts one; otherwise
 * next() makes each frame in the first buffer on the caller's thread.
 */
#include "frame_read_ahead.hpp"

#include <algorithm>

namespace vrenk::convert {

FrameReadAhead::FrameReadAhead(Produce produce, std::size_t count, std::size_t cells, std::size_t slots)
    : produce_(std::move(produce)), count_(count) {
  std::vector<Frame>& buffers = ring_.buffers();
  buffers.resize(std::max<std::size_t>(slots, 2));
  for (Frame& frame : buffers) frame.values.resize(cells);
  // Six slots give batches of 3, and two or three slots give 1.
  const std::size_t batch = buffers.size() >= 4 ? buffers.size() / 2 : 1;
  // Without a thread only the front buffer is used, so the rest are freed.
  if (!ring_.start(produce_, count_, batch)) buffers.resize(1);
}

const FrameReadAhead::Frame* FrameReadAhead::next() {
  if (ring_.running()) return ring_.next();
  if (ended_ || made_ >= count_) return nullptr;
  Frame& frame = ring_.buffers().front();
  ended_ = true;  // a frame that fails ends the source, as on the reading thread
  // The same buffer is refilled each call.
  if (!produce_(made_, frame)) return nullptr;
  ended_ = false;
  ++made_;
  return &frame;
}

}  // namespace vrenk::convert
