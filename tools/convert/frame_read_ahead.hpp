#pragma once
// Frames made on a second thread while the caller writes the ones before: reading and
// decompressing NetCDF and formatting r2c text take about the same time, and frames in
// hand let them overlap. A ring of frame buffers (`FrameRing`), filled in order; an error
// of the reading thread is thrown again to the caller when it reaches that frame. With
// four buffers or more, a thread that has to wait for the other waits for half the ring
// rather than for one frame. Without a second thread, each frame is made when it is asked
// for.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/frame_ring.hpp"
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
    std::size_t rounded_falls = 0;  // running totals that fell within their rounding, written as 0
    double unit = 0;                // the packing step of the values as stored, in mm (0 for reals)
    ValueLayoutChoice layout;
  };

  /// Fills `frame` (its values already sized) with frame `index`; false when there is no
  /// such frame (the source ended).
  using Produce = std::function<bool(std::size_t index, Frame& frame)>;

  /// Starts making frames 0 .. count - 1 (or up to the end of the source) of `cells` values
  /// each, in `slots` (at least 2) buffers.
  FrameReadAhead(Produce produce, std::size_t count, std::size_t cells, std::size_t slots = 2);

  /// The next frame, in order, or nullptr after the last one; valid until the following
  /// call. Throws what making it threw.
  const Frame* next();

 private:
  Produce produce_;
  std::size_t count_;
  std::size_t made_ = 0;   // frames made on this thread, when no second one runs
  bool ended_ = false;     // ... and whether the source has ended
  FrameRing<Frame> ring_;  // last: its thread ends before the members it uses go
};

}  // namespace vrenk::convert
