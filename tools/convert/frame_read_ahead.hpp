#pragma once
// Frames made on a second thread while the caller writes the ones before: reading and
// decompressing NetCDF and formatting r2c text take about the same time, and frames in
// hand let them overlap. A ring of frame buffers, filled in order; an error of the
// reading thread is thrown again to the caller when it reaches that frame. With four
// buffers or more, a thread that has to wait for the other waits for half the ring
// (frames to take, or buffers to fill) rather than for one, so that the two wake each
// other a few times per ring instead of once per frame.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "value_layout_choice.hpp"

namespace vrenk::convert {

class FrameReadAhead {
 public:
  /// One frame: its values, its stamp and, for NetCDF input, its missing values, values
  /// below 0 and the layout of its values and of those of the frames made before it.
  struct Frame {
    std::vector<float> values;
    std::int64_t stamp = 0;
    std::size_t missing = 0;
    std::size_t first_missing = 0;
    std::size_t outside_valid = 0;  // of the missing: outside the variable's valid range
    std::size_t negative = 0;       // values below 0, kept as they are
    ValueLayoutChoice layout;
  };

  /// Fills `frame` (its values already sized) with frame `index`; false when there is no
  /// such frame (the source ended).
  using Produce = std::function<bool(std::size_t index, Frame& frame)>;

  /// Starts making frames 0 .. count - 1 (or up to the end of the source) of `cells` values
  /// each, in `slots` (at least 2) buffers.
  FrameReadAhead(Produce produce, std::size_t count, std::size_t cells, std::size_t slots = 2);
  FrameReadAhead(const FrameReadAhead&) = delete;
  FrameReadAhead& operator=(const FrameReadAhead&) = delete;
  /// Stops the reading thread (after the frame it is making) and waits for it.
  ~FrameReadAhead();

  /// The next frame, in order, or nullptr after the last one; valid until the following
  /// call. Throws what making it threw.
  const Frame* next();

 private:
  void run();

  Produce produce_;
  std::size_t count_;
  std::vector<Frame> slots_;
  std::size_t batch_;      // frames or buffers a waiting thread waits for
  std::size_t taken_ = 0;  // frames handed to the caller (the caller's own)
  // Shared, under mutex_:
  std::size_t made_ = 0;         // frames made, in order
  std::size_t released_ = 0;     // frames the caller is done with
  std::size_t last_ = SIZE_MAX;  // the frame at which the source ended or failed
  std::exception_ptr error_;     // what making that frame threw
  std::size_t wanted_ = 0;       // frames made that the waiting caller wants
  bool maker_waits_ = false, taker_waits_ = false, stop_ = false;
  std::mutex mutex_;
  std::condition_variable room_, made_frames_;
  std::thread thread_;
};

}  // namespace vrenk::convert
