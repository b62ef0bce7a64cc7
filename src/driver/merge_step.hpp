#pragma once
// The daily-hourly merge, one model hour at a time: the hourly frames of a day are kept,
// and at the day's last hour each is scaled so that the day's frames add up, cell by
// cell, to the daily frame wherever the hourly frames of the day add up to more than 0.
#include <array>
#include <cstdint>
#include <vector>

#include "common/run_state.hpp"
#include "common/zeroed_floats.hpp"
#include "driver/dry_fill.hpp"
#include "gridio/merge_schedule.hpp"
#include "project/event_inputs.hpp"

namespace vrenk {

struct Session;

struct MergeState {
  // Work arrays on the run's grid (rows x columns), allocated once for the run.
  // Slots 1 to 24 (0 unused), each rows x columns: a slot's cells are exchanged with those of
  // the frame read into it when both have the run's grid, instead of being copied.
  std::array<ZeroedFloats, 25> hourly_slots;
  ZeroedFloats daily_field;
  ZeroedFloats hourly_sum;
  ZeroedFloats array_temp;
  std::int32_t rows = 0;
  std::int32_t cols = 0;

  std::array<FrameStamp, 25> slot_stamp{};  // entries 1 to 24: stamp of the frame in that slot
  // Entries 1 to 24: whether the slot holds the frame of its hour today. A slot without
  // one counts as all zeros, without being filled with them every hour.
  std::array<bool, 25> slot_filled{};
  std::int32_t frame_no = 0;  // output frames written in this event
  // Whether the daily field and the hourly sum are all zeros (as allocated or cleared), so
  // that clearing them again can be skipped.
  bool daily_field_zero = true;
  bool hourly_sum_zero = true;
  /// Dry cell-days filled at the day end, when a method is chosen.
  DryFill fill;

  std::size_t cells() const { return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols); }
  /// Index of the cell whose values the debug lines show, or cells() for an empty grid.
  std::size_t centre() const;
};

/// Allocates the merge's work arrays on a grid of `rows` x `cols`; throws std::bad_alloc.
void allocate_vector(ZeroedFloats& array, std::int32_t rows, std::int32_t cols, int layers);

// The merge step of one hour of the event, in the order of the hour's schedule
// (`project::HourVisitor`): the hour starts, the daily frame due at it, the hourly frame due
// at it, the hour ends (at the day's last hour, the day's frames are merged and written).
void merge_hour_starts(Session& session, const project::MergeHour& at);
void merge_daily_frame(Session& session, const project::MergeHour& at, const r2c::Frame& daily);
void merge_hourly_frame(Session& session, const project::MergeHour& at, const r2c::Frame& hourly);
void merge_hour_ends(Session& session, const project::MergeHour& at);

}  // namespace vrenk
