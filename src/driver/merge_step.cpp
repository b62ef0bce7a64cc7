#include "driver/merge_step.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/fatal.hpp"
#include "common/free_line.hpp"
#include "common/number_format.hpp"
#include "common/text.hpp"
#include "driver/session.hpp"
#include "gridio/merge_schedule.hpp"
#include "gridio/r2c_writer.hpp"

namespace vrenk {

namespace {

float value_at(const ZeroedFloats& array, std::size_t index) { return index < array.size() ? array[index] : 0.0f; }

// sum += frame, cell by cell.
void add_frame(const float* __restrict frame, float* __restrict sum, std::size_t cells) {
  for (std::size_t i = 0; i < cells; ++i) sum[i] += frame[i];
}

// `next` is the stamp of the file's next frame, as the reader holds it after the read.
void daily_line(Run& run, const MergeState& merge, std::int32_t jz, const FrameStamp& next) {
  std::string text = pad_left("daily", 10);
  const FrameStamp& s = next;
  append_int(text, s.year, 8);
  append_int(text, s.month, 8);
  append_int(text, s.day, 8);
  append_int(text, static_cast<std::int64_t>(s.hour) - jz, 8);
  append_int(text, jz / 24, 8);
  append_int(text, 0, 8);
  append_fixed(text, 0.0, 8, 2);
  append_fixed(text, value_at(merge.daily_field, merge.centre()), 8, 2);
  run.debug_log.line(text);
}

void hourly_line(Run& run, const MergeState& merge, std::int32_t jz, std::int32_t slot, const FrameStamp& next) {
  std::string text = pad_left("hourly", 10);
  const FrameStamp& s = next;
  append_int(text, s.year, 8);
  append_int(text, s.month, 8);
  append_int(text, s.day, 8);
  append_int(text, s.hour, 8);
  append_int(text, jz, 8);
  append_int(text, slot, 8);
  const std::size_t centre = merge.centre();
  const float slot_value = centre < merge.cells() ? merge.hourly_slots[static_cast<std::size_t>(slot)][centre] : 0.0f;
  append_fixed(text, slot_value, 8, 2);
  append_fixed(text, value_at(merge.hourly_sum, centre), 8, 2);
  run.debug_log.line(text);
}

void frame_line(Run& run, const MergeState& merge, const FrameStamp& stamp) {
  std::string text(70, ' ');
  append_int(text, stamp.day, 8);
  append_int(text, stamp.hour, 8);
  const std::size_t centre = merge.centre();
  append_fixed(text, centre < merge.cells() ? run.outarray.cells()[centre] : 0.0f, 8, 2);
  run.debug_log.line(text);
}

// The debug log's line of a day whose dry cell-days were filled, or left unfilled:
// labels and values separated by blanks (formatted in place: nothing is allocated).
void fill_line(Run& run, std::int32_t day, std::int32_t jz, const FillCounts& counts) {
  char text[256];
  const int length =
      std::snprintf(text, sizeof text,
                    "fill day %d hour %d cells %lld mm %.2f neighbours %lld gridmean %lld uniform %lld invalid %lld "
                    "noframe %lld",
                    static_cast<int>(day), static_cast<int>(jz), static_cast<long long>(counts.filled()),
                    counts.filled_mm, static_cast<long long>(counts.by_neighbours),
                    static_cast<long long>(counts.by_grid_mean), static_cast<long long>(counts.by_uniform),
                    static_cast<long long>(counts.invalid), static_cast<long long>(counts.no_frame));
  run.debug_log.line(std::string_view(text, static_cast<std::size_t>(std::clamp(length, 0, 255))));
}

// Gives the day's dry cell-days their timing (when a fill method is chosen), before the
// day's ratios are taken.
void fill_dry_cells(Session& session, std::int32_t jz) {
  MergeState& merge = session.merge;
  // Without a daily value above 0 there is nothing to fill.
  if (!merge.fill.enabled() || merge.daily_field_zero) return;
  FillDay day;
  day.rows = merge.rows;
  day.cols = merge.cols;
  for (std::size_t h = 1; h <= 24; ++h) day.slots[h] = merge.slot_filled[h] ? merge.hourly_slots[h].data() : nullptr;
  day.hourly_sum = merge.hourly_sum.data();
  day.daily = merge.daily_field.data();
  const FillCounts counts = merge.fill.fill_day(day);
  if (counts.filled() > 0 || counts.unfilled() > 0) fill_line(session.run, project::merge_hour(jz).day, jz, counts);
}

// out = slot x ratio, cell by cell; whether any result is above 0. The arrays do not
// overlap, which lets the loop work on several cells at once.
bool scale_frame(const float* __restrict slot, const float* __restrict ratio, float* __restrict out,
                 std::size_t cells) {
  unsigned above_zero = 0;
  for (std::size_t i = 0; i < cells; ++i) {
    const float value = slot[i] * ratio[i];
    out[i] = value;
    above_zero |= value > 0.0f ? 1u : 0u;
  }
  return above_zero != 0;
}

// Scales and writes the day's frames, each with the stamp of the hourly frame it was made
// from; hours whose merged frame has no cell above 0 are not written.
void end_of_day(Session& session, std::int32_t jz) {
  Run& run = session.run;
  MergeState& merge = session.merge;
  const std::size_t cells = merge.cells();
  const std::size_t centre = merge.centre();
  run.daily_vs_hrly.line(free_line(jz, value_at(merge.daily_field, centre), value_at(merge.hourly_sum, centre)));
  fill_dry_cells(session, jz);

  // A day without hourly frames writes nothing, and its ratios would serve no frame: the
  // grid-wide loops are skipped for it (a long event over a short series is mostly such days).
  const bool any_slot =
      std::find(merge.slot_filled.begin() + 1, merge.slot_filled.end(), true) != merge.slot_filled.end();
  if (any_slot)
    for (std::size_t i = 0; i < cells; ++i)
      merge.array_temp[i] = merge.hourly_sum[i] > 0.0f ? merge.daily_field[i] / merge.hourly_sum[i] : 1.0f;
  if (!merge.daily_field_zero) std::fill(merge.daily_field.begin(), merge.daily_field.end(), 0.0f);
  merge.daily_field_zero = true;

  float* out = run.outarray.cells().data();
  for (std::int32_t h = 1; h <= 24; ++h) {
    // A slot without a frame gives a frame without a value above 0: nothing to write.
    if (!merge.slot_filled[static_cast<std::size_t>(h)]) continue;
    const float* slot = merge.hourly_slots[static_cast<std::size_t>(h)].data();
    if (!scale_frame(slot, merge.array_temp.data(), out, cells)) continue;
    const FrameStamp& stamp = merge.slot_stamp[static_cast<std::size_t>(h)];
    ++merge.frame_no;
    frame_line(run, merge, stamp);
    // The output's frames always have the rows and columns of its header and of the merge,
    // whatever grid an input file declared.
    write_frame(run, session.writer, kOutputUnit, kOutputSlot, kOutputFrames, merge.frame_no, stamp,
                std::span<const float>(out, cells));
  }
}

}  // namespace

std::size_t MergeState::centre() const {
  if (rows < 1 || cols < 1) return cells();
  const std::int32_t row = std::max(1, rows / 2);
  const std::int32_t col = std::max(1, cols / 2);
  return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(col - 1);
}

void allocate_vector(ZeroedFloats& array, std::int32_t rows, std::int32_t cols, int layers) {
  const std::uint64_t r = rows > 0 ? static_cast<std::uint64_t>(rows) : 0;
  const std::uint64_t c = cols > 0 ? static_cast<std::uint64_t>(cols) : 0;
  const std::uint64_t cells = r * c;
  const auto l = static_cast<std::uint64_t>(layers);
  if (cells > UINT64_MAX / (l * sizeof(float)) || !GridArray::fits_in_memory(cells * l * sizeof(float)))
    throw std::bad_alloc();
  zeroed_floats(array, static_cast<std::size_t>(cells * l));
}

void merge_hour_starts(Session& session, const project::MergeHour& at) {
  MergeState& merge = session.merge;
  if (at.day_start) {
    if (!merge.hourly_sum_zero) std::fill(merge.hourly_sum.begin(), merge.hourly_sum.end(), 0.0f);
    merge.hourly_sum_zero = true;
    merge.fill.start_day();
  }
  // The slot holds no frame of this hour until its hourly frame is read.
  merge.slot_filled[static_cast<std::size_t>(at.slot)] = false;
}

void merge_daily_frame(Session& session, const project::MergeHour& at, const r2c::Frame& daily) {
  Run& run = session.run;
  MergeState& merge = session.merge;
  project::copy_frame(daily, merge.rows, merge.cols, merge.daily_field.data());
  merge.daily_field_zero = false;
  daily_line(run, merge, at.hour, session.inputs.event->daily().tally().waiting_stamp);
  if (at.day_start) run.debug_log.line("");
}

void merge_hourly_frame(Session& session, const project::MergeHour& at, const r2c::Frame& hourly) {
  MergeState& merge = session.merge;
  project::EventInputs& inputs = *session.inputs.event;
  const auto slot = static_cast<std::size_t>(at.slot);
  ZeroedFloats& slot_values = merge.hourly_slots[slot];
  if (hourly.rows == merge.rows && hourly.cols == merge.cols && !hourly.values.empty()) {
    // The frame has the run's grid: its cells become the slot's, and the slot's old cells
    // go back to the reader for a later frame.
    inputs.exchange_hourly_values(slot_values);
  } else {
    project::copy_frame(hourly, merge.rows, merge.cols, slot_values.data());
  }
  if (merge.fill.enabled())
    merge.fill.add_frame(at.slot, slot_values.data(), merge.hourly_sum.data());
  else
    add_frame(slot_values.data(), merge.hourly_sum.data(), merge.cells());
  merge.hourly_sum_zero = false;
  hourly_line(session.run, merge, at.hour, at.slot, inputs.hourly().tally().waiting_stamp);
  merge.slot_stamp[slot] = hourly.stamp;
  merge.slot_filled[slot] = true;
}

void merge_hour_ends(Session& session, const project::MergeHour& at) {
  if (at.day_end) end_of_day(session, at.hour);
}

}  // namespace vrenk
