#pragma once
// The r2c frames of a plan, made from the steps as stored, on the reading thread: a step
// that is a frame by itself straight into the frame's 32-bit reals; the parts of an hour
// summed, and running totals differenced, in 64 bits.
#include <cstddef>
#include <string>
#include <vector>

#include "frame_plan.hpp"
#include "frame_read_ahead.hpp"
#include "input_series.hpp"
#include "value_layout_choice.hpp"

namespace vrenk::convert {

class FrameMaker {
 public:
  /// Frames of `plan` from the inputs of `reader`; the plan's running totals (frames marked
  /// `difference`) start again at `restart_hours`. The layout of the values starts from
  /// `layout`.
  FrameMaker(const FramePlan& plan, const std::vector<Input>& inputs, StepReader& reader,
             std::vector<int> restart_hours, const ValueLayoutChoice& layout);

  /// Makes frame `f` of the plan into `frame` (its values sized to the grid), with what it
  /// held besides its values and the layout of the values of the frames written so far.
  /// Throws ConvertError for a running total that falls beyond its rounding.
  void make(std::size_t f, FrameReadAhead::Frame& frame);

 private:
  void one_step(const PlannedFrame& planned, FrameReadAhead::Frame& frame);
  void in_64_bits(const PlannedFrame& planned, FrameReadAhead::Frame& frame);
  [[noreturn]] void total_falls(const PlannedFrame& planned, std::size_t cell) const;

  const FramePlan& plan_;
  const std::vector<Input>& inputs_;
  StepReader& reader_;
  std::vector<int> restart_hours_;
  const NetcdfGrid& grid_;
  std::size_t cells_;
  // Sums of parts of an hour and running totals, in mm, in r2c order.
  std::vector<double> total_, previous_, part_;
  std::vector<unsigned char> missing_now_, missing_before_, part_missing_;
  double previous_unit_ = 0;  // the packing step of the running total before, in mm
  ValueLayoutChoice layout_;
};

}  // namespace vrenk::convert
