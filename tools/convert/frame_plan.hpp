#pragma once
// Which r2c frames the time steps of a NetCDF series make: hourly and daily steps one
// frame each, steps shorter than an hour that tile it summed into hours, and nothing else
// (an amount over 3 or 6 hours cannot be split into hours without inventing how it fell).
// The plan also tells what the summary says: gaps, a daily window that does not begin at
// 00:00, and the running totals of an accumulated product.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "time_steps.hpp"

namespace vrenk::convert {

/// One step read into a frame, with the length of time it covers.
struct FramePart {
  std::size_t file = 0, index = 0;
  double seconds = 0;  // 0 when unknown (a single step without bounds)
};

struct PlannedFrame {
  std::int64_t stamp = 0;      // seconds since 1970
  std::size_t first_part = 0;  // into FramePlan::parts
  std::size_t part_count = 0;
  bool write = true;        // false: read only as the running total before the first frame written
  bool difference = false;  // the amount is this running total less the one before
};

struct FramePlan {
  enum class Kind { hourly, daily, sub_hourly };
  Kind kind = Kind::hourly;
  std::int64_t step_seconds = 0;  // of one step; 0 when unknown
  std::vector<FramePart> parts;
  std::vector<PlannedFrame> frames;
  // For the summary:
  std::size_t missing_steps = 0;   // frames missing in gaps between the frames written
  std::int64_t first_missing = 0;  // the stamp of the first of them
  int day_start_hour = 0;          // the hour at which a daily step's day begins
  // Steps of running totals left out because their total began before the file or a gap.
  std::size_t left_out = 0;
  std::int64_t first_left_out = 0;  // the stamp of the first of them
  bool left_out_at_start = false;   // ... and whether that is the series' first step

  std::size_t written() const;
  std::int64_t first_stamp() const;
  std::int64_t last_stamp() const;
};

struct PlanOptions {
  std::optional<std::int64_t> start, end;  // the stamps kept
  std::optional<int> day_start;            // --day-start
  // Running totals: the hours (UTC) at which they start again; empty for amounts.
  std::vector<int> restart_hours;
  // The length of a single step without bounds, where the file or the user tells it
  // (0: nobody does, and the plan refuses such a step).
  std::int64_t single_step_seconds = 0;
  // --hourly or --daily: the length the user says the steps have (0: not given).
  std::int64_t stated_seconds = 0;
};

/// The frames of `steps` (every step of every input, in increasing time), whose files'
/// messages start with `where[file]`. Throws ConvertError for step lengths other than an
/// hour, a day or a part of an hour that tiles it, for uneven steps, for hours that lack a
/// part, and for a single step of unknown length. A step of running totals that follows a
/// gap, or starts the series, is left out: its amount cannot be told.
FramePlan plan_frames(const std::vector<SourceStep>& steps, const std::vector<std::string>& where,
                      const PlanOptions& options);

/// "30 minutes", "6 hours", "1 day" and the like.
std::string describe_length(std::int64_t seconds);

/// "0:00 UTC", "6:00 and 18:00 UTC", "0:00, 6:00 and 12:00 UTC" for restart hours.
std::string describe_hours(const std::vector<int>& hours);

}  // namespace vrenk::convert
