/*
 * Turns an event's tallies into warning lines: frames an input never read and why the next one
 * waited, what the dry-cell fill did, and output values written as asterisks. Each line goes
 * through warn, always to the console and also to the debug log when that is open. None of these
 * functions stops the run.
 */
#include "driver/event_report.hpp"

#include <cstdio>
#include <string_view>

#include "common/console.hpp"

namespace vrenk {

namespace {

void warn(Run& run, std::string_view text) {
  run.console.line(text);
  if (run.debug_log.is_open()) run.debug_log.line(text);
}

}  // namespace

void report_unread_frames(Run& run, const project::InputTally& input, std::int32_t last_hour) {
  if (input.unread() <= 0) return;
  warn(run, "WARNING: " + std::to_string(input.unread()) + " of " + std::to_string(input.frames_in_file) +
                " frames of " + input.file.name + " were not read");
  if (!input.open) return;  // nothing waits: the file has ended
  std::string next =
      "the next, stamped " + stamp_text(input.waiting_stamp) + ", is due at hour " + std::to_string(input.due_hour);
  // A frame due past the event's last hour was never reached; otherwise the reader reached it at
  // reached_at, when its due hour had already passed.
  if (input.due_hour > last_hour)
    next += ", after the event's last hour " + std::to_string(last_hour);
  else
    next += ", which had passed when it was reached at hour " + std::to_string(input.reached_at);
  warn(run, next);
}

void report_filled_cells(Run& run, const FillMethod& method, const FillCounts& counts, std::size_t cells,
                         const std::string& name) {
  // Both figures fall back to 0 rather than divide by zero. For example, 500 mm filled over 100
  // cells is a grid mean of 5.00 mm, and 20 mm filled out of 400 mm of daily values is a share of
  // 5.00 %.
  const double grid_mean = cells > 0 ? counts.filled_mm / static_cast<double>(cells) : 0.0;
  const double share = counts.daily_mm > 0 ? 100.0 * counts.filled_mm / counts.daily_mm : 0.0;
  char figures[96];
  std::snprintf(figures, sizeof figures, "%.2f mm grid-mean, %.2f %%", grid_mean, share);
  warn(run, "Filled dry cell-days with --fill-dry=" + method.text() + " in " + name + ": " +
                std::to_string(counts.filled()) + " cell-days, " + figures + " of the daily total");
  warn(run, "  timing from: neighbours " + std::to_string(counts.by_neighbours) + ", the grid-mean timing " +
                std::to_string(counts.by_grid_mean) + ", uniform " + std::to_string(counts.by_uniform));
  // Only the unfilled cell-days get a warning, broken down into the invalid and no_frame counts
  // that make up unfilled().
  if (counts.unfilled() > 0)
    warn(run, "WARNING: " + std::to_string(counts.unfilled()) +
                  " cell-days with a daily value above 0 and no hourly sum above 0 were not filled: " +
                  std::to_string(counts.invalid) + " with negative or invalid hourly values, " +
                  std::to_string(counts.no_frame) + " on days without an hourly frame");
}

void report_overflowing_values(Run& run, const r2c::Overflow& overflow, const std::string& name) {
  if (overflow.count == 0) return;
  warn(run, "WARNING: " + std::to_string(overflow.count) + " values of " + name +
                " did not fit their field and were written as asterisks; the first is in frame " +
                std::to_string(overflow.frame) + ", row " + std::to_string(overflow.row) + ", column " +
                std::to_string(overflow.column));
}

}  // namespace vrenk
