#pragma once
// Frames made on a second thread while the caller writes the one before: reading and
// decompressing NetCDF and formatting r2c text take about the same time, and a frame in
// hand lets them overlap. Two frame buffers, filled in order; an error of the reading
// thread is thrown again to the caller when it reaches that frame.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vrenk::convert {

class FrameReadAhead {
 public:
  /// One frame: its values, its stamp and, for NetCDF input, its missing values.
  struct Frame {
    std::vector<float> values;
    std::int64_t stamp = 0;
    std::size_t missing = 0;
    std::size_t first_missing = 0;
  };

  /// Fills `frame` (its values already sized) with frame `index`; false when there is no
  /// such frame (the source ended).
  using Produce = std::function<bool(std::size_t index, Frame& frame)>;

  /// Starts making frames 0 .. count - 1 (or up to the end of the source) of `cells` values each.
  FrameReadAhead(Produce produce, std::size_t count, std::size_t cells);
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
  Frame slots_[2];
  bool filled_[2] = {false, false};
  bool present_[2] = {false, false};
  std::exception_ptr errors_[2];
  std::size_t taken_ = 0;  // frames handed to the caller
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

}  // namespace vrenk::convert
