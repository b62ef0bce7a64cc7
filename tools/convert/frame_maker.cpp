#include "frame_maker.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "cf_time.hpp"
#include "convert_error.hpp"

namespace vrenk::convert {

FrameMaker::FrameMaker(const FramePlan& plan, const std::vector<Input>& inputs, StepReader& reader,
                       std::vector<int> restart_hours, const ValueLayoutChoice& layout)
    : plan_(plan),
      inputs_(inputs),
      reader_(reader),
      restart_hours_(std::move(restart_hours)),
      grid_(inputs.front().grid),
      cells_(grid_.rows * grid_.cols),
      layout_(layout) {
  bool combined = false;
  for (const PlannedFrame& f : plan.frames) combined = combined || f.part_count > 1 || f.difference;
  if (combined || !restart_hours_.empty()) {
    total_.resize(cells_);
    previous_.resize(cells_);
    part_.resize(cells_);
    missing_now_.resize(cells_);
    missing_before_.resize(cells_);
    part_missing_.resize(cells_);
  }
}

void FrameMaker::make(std::size_t f, FrameReadAhead::Frame& frame) {
  const PlannedFrame& planned = plan_.frames[f];
  frame.stamp = planned.stamp;
  frame.missing = frame.outside_valid = frame.negative = frame.first_missing = frame.rounded_falls = 0;
  frame.unit = 0;
  if (total_.empty())
    one_step(planned, frame);
  else
    in_64_bits(planned, frame);
  // The layout of the values of the frames written so far: the caller takes it with each
  // frame instead of going through the values itself.
  if (planned.write) layout_.add(frame.values.data(), frame.values.size());
  frame.layout = layout_;
}

// A step that is a frame by itself goes straight to the frame's 32-bit reals.
void FrameMaker::one_step(const PlannedFrame& planned, FrameReadAhead::Frame& frame) {
  const FramePart& p = plan_.parts[planned.first_part];
  const Input& in = inputs_[p.file];
  const void* raw = reader_.read(p.file, p.index);
  const double factor = in.conversion.factor(p.seconds);
  const FrameCounts counts =
      in.single ? convert_frame(static_cast<const float*>(raw), in.grid, in.conversion, factor, frame.values.data())
                : convert_frame(static_cast<const double*>(raw), in.grid, in.conversion, factor, frame.values.data());
  frame.missing = counts.missing;
  frame.outside_valid = counts.outside_valid;
  frame.negative = counts.negative;
  frame.first_missing = counts.first_missing;
  if (in.conversion.integers) frame.unit = std::fabs(in.conversion.packing_scale * factor);
}

// The parts of an hour summed, or a running total less the one before, in 64 bits.
void FrameMaker::in_64_bits(const PlannedFrame& planned, FrameReadAhead::Frame& frame) {
  std::fill(total_.begin(), total_.end(), 0.0);
  std::fill(missing_now_.begin(), missing_now_.end(), 0);
  double unit = 0;   // the packing step of the totals as stored, in mm, when they are integers
  double noise = 0;  // the relative rounding of the totals as stored, when they are reals
  for (std::size_t k = 0; k < planned.part_count; ++k) {
    const FramePart& p = plan_.parts[planned.first_part + k];
    const Input& in = inputs_[p.file];
    const void* raw = reader_.read(p.file, p.index);
    const double factor = in.conversion.factor(p.seconds);
    frame.outside_valid += in.single ? convert_to_mm(static_cast<const float*>(raw), in.grid, in.conversion, factor,
                                                     part_.data(), part_missing_.data())
                                     : convert_to_mm(static_cast<const double*>(raw), in.grid, in.conversion, factor,
                                                     part_.data(), part_missing_.data());
    for (std::size_t i = 0; i < cells_; ++i) {
      total_[i] += part_[i];
      missing_now_[i] |= part_missing_[i];
    }
    if (in.conversion.integers)
      unit = std::max(unit, std::fabs(in.conversion.packing_scale * factor));
    else
      noise = std::max(noise, in.single ? double{FLT_EPSILON} : DBL_EPSILON);
  }
  frame.unit = unit;
  float* out = frame.values.data();
  std::size_t first = SIZE_MAX;
  // A running total stored in 32 bits holds about 7 digits: 0.003 m is 0.0030000000261
  // m, and 0.003 - 0.002 gives 0.99999993 mm. The amounts are rounded to the digits that
  // the largest total of the frame holds (to 1e-6 mm for totals below 8 mm), which gives
  // the 1 mm back and changes nothing that the totals themselves tell.
  double digits = 0;  // 10^n such that the amounts are rounded to 1 / 10^n mm; 0: none
  if (planned.difference && noise > 0) {
    double largest = 0;
    for (std::size_t i = 0; i < cells_; ++i) largest = std::max(largest, std::fabs(total_[i]));
    if (largest > 0) digits = std::pow(10.0, std::floor(-std::log10(largest * noise)));
    if (!(digits <= 1e15)) digits = 0;
  }
  // A total may fall by its rounding as stored: one packing step (of this hour's file or
  // the one before's), or for reals 1e-5 of the total. Such a fall is an amount of 0.
  const double step = std::max(unit, previous_unit_) * (1 + 1e-9);
  for (std::size_t i = 0; i < cells_; ++i) {
    double amount = total_[i];
    bool missing = missing_now_[i] != 0;
    if (planned.difference) {
      missing = missing || missing_before_[i] != 0;
      amount = total_[i] - previous_[i];
      if (!missing && amount < 0) {
        const double rounding = unit > 0 || previous_unit_ > 0 ? step : 1e-5 * std::fabs(previous_[i]);
        if (amount < -rounding) total_falls(planned, i);
        // The next hour's amount is from the total before the dip, so that the amounts
        // still add up to the totals.
        total_[i] = previous_[i];
        amount = 0;
        ++frame.rounded_falls;
      }
      // Round to nearest by the float trick: adding 1.5 x 2^52 leaves no fraction.
      if (digits > 0) amount = ((amount * digits + 6755399441055744.0) - 6755399441055744.0) / digits;
    }
    out[i] = missing ? 0.0f : static_cast<float>(amount);
    if (missing && first == SIZE_MAX) first = i;
    frame.missing += missing;
    frame.negative += out[i] < 0.0f;
  }
  if (first != SIZE_MAX) frame.first_missing = file_cell(grid_, first);
  if (!restart_hours_.empty()) {
    total_.swap(previous_);
    missing_now_.swap(missing_before_);
    previous_unit_ = unit;
  }
}

void FrameMaker::total_falls(const PlannedFrame& planned, std::size_t cell) const {
  const std::size_t at = file_cell(grid_, cell);
  const std::size_t inner = grid_.transposed ? grid_.rows : grid_.cols;
  char text[96];
  std::snprintf(text, sizeof text, "%.9g mm to %.9g mm", previous_[cell], total_[cell]);
  throw ConvertError(inputs_[plan_.parts[planned.first_part].file].path + ": variable " + grid_.name +
                     ": the running total at row " + std::to_string(at / inner + 1) + ", column " +
                     std::to_string(at % inner + 1) + " of the file falls from " + text + " in the hour ending at " +
                     format_instant(planned.stamp) +
                     ", more than its rounding as stored: expected totals that only grow between restarts (at " +
                     describe_hours(restart_hours_) + "; --accumulated=HH,... sets the hours)");
}

}  // namespace vrenk::convert
