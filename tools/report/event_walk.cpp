#include "event_walk.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "common/fatal.hpp"
#include "event/event_reader.hpp"
#include "event/event_settings.hpp"
#include "grid/model_clock.hpp"
#include "grid/pdl_reader.hpp"
#include "gridio/merge_schedule.hpp"
#include "progress_bar.hpp"

namespace vrenk::report {

namespace {

// The readers echo to the debug log; the report keeps none of it.
void open_debug_log(Run& run) {
  int error_code = 0;
  if (!run.debug_log.open("/dev/null", error_code)) throw file_error("/dev/null", std::strerror(error_code));
}

// The run's grid out of a frame on its file's own grid: cells beyond the file's grid are 0
// (added: nothing).
void copy_frame(const GridArray& frame, std::int32_t rows, std::int32_t cols, float* target, bool add) {
  const auto width = static_cast<std::size_t>(cols);
  const auto frame_cols = std::min(width, static_cast<std::size_t>(std::max(frame.cols(), 0)));
  for (std::int32_t row = 1; row <= rows; ++row) {
    float* out = target + static_cast<std::size_t>(row - 1) * width;
    const float* source = row <= frame.rows() && frame_cols > 0 ? frame.row(row) : nullptr;
    const std::size_t from = source != nullptr ? frame_cols : 0;
    if (add) {
      for (std::size_t c = 0; c < from; ++c) out[c] += source[c];
    } else {
      if (from > 0) std::memcpy(out, source, from * sizeof(float));
      std::fill(out + from, out + width, 0.0f);
    }
  }
}

void read_event_file(MergeReading& reading, EventState& event) {
  Run& run = reading.run;
  reading.role = "event file";
  reading.file = &run.fln[99];
  reading.console_mark = reading.console_text.tellp();
  float rain_conversion = 0;
  read_evt(run, event, rain_conversion);
}

std::uint64_t frames_done(const MergeReading& reading) {
  return static_cast<std::uint64_t>(reading.hourly.frames_read + reading.daily.frames_read +
                                    reading.merged.frames_read);
}

// One event: every hour of the event's year, as vrenk runs it.
void walk_event(MergeReading& reading, SeasonReport& report, DayGrids& grids, std::int32_t& day_of_year,
                std::int32_t events, bool show_progress) {
  Run& run = reading.run;
  EventInfo info;
  info.id = run.id;
  info.event_file = run.fln[99];
  info.start = Date{run.event_year, run.event_month, run.event_day};
  info.first_day = report.days.size();
  const std::int32_t year_hours = event_hours(run.event_year);

  std::int32_t jz = 0;
  timer(run, jz, 1, day_of_year);
  open_event_files(reading);
  info.warnings = reading.warnings;

  const auto total = static_cast<std::uint64_t>(reading.hourly.frames_in_file + reading.daily.frames_in_file +
                                                reading.merged.frames_in_file);
  tools::ProgressBar progress("event " + std::to_string(run.id) + "/" + std::to_string(events), total, "frames",
                              show_progress);
  std::array<FrameStamp, 25> slot_stamp{};  // entries 1 to 24: the stamp of the hourly frame of that hour
  std::array<bool, 25> slot_filled{};
  Date day_date;
  grids.clear();
  const std::int32_t rows = report.rows;
  const std::int32_t cols = report.cols;

  for (std::int32_t hour = 1; hour <= year_hours; ++hour) {
    const MergeHour at = merge_hour(jz);
    const auto slot = static_cast<std::size_t>(at.slot);
    if (at.day_start) day_date = Date{run.clock.clock_year, run.clock.clock_month, run.clock.clock_day};
    if (const FrameRead daily = read_daily_frame(reading, jz)) {
      copy_frame(*daily.values, rows, cols, grids.daily.data(), false);
      ++grids.daily_frames;
    }
    const FrameRead hourly = read_hourly_frame(reading, jz);
    slot_filled[slot] = static_cast<bool>(hourly);
    if (hourly) {
      copy_frame(*hourly.values, rows, cols, grids.hourly_sum.data(), true);
      slot_stamp[slot] = hourly.stamp;
      ++grids.hourly_frames;
    }

    if (at.day_end) {
      // vrenk wrote the day's output frames in the order of the hours, each stamped with
      // the stamp of the hourly frame it was made from.
      const bool output_available = reading.merged.has_frames_left();
      for (std::size_t h = 1; h <= 24; ++h) {
        if (!slot_filled[h]) continue;
        const GridArray* output = read_output_frame(reading, slot_stamp[h]);
        if (output == nullptr) continue;
        copy_frame(*output, rows, cols, grids.output_sum.data(), true);
        ++grids.output_frames;
      }
      const bool truncated = output_available && reading.merged.state == OutputFileState::truncated;
      DayRecord day = finish_day(grids, report.cells, output_available, truncated);
      day.event = run.id;
      day.day = at.day;
      day.date = day_date;
      report.days.push_back(day);
      grids.clear();
    }
    progress.update(frames_done(reading));
    timer(run, jz, hour + 1, day_of_year);
  }
  progress.finish();

  info.day_count = report.days.size() - info.first_day;
  info.hourly = reading.hourly;
  info.daily = reading.daily;
  info.merged = reading.merged;
  report.events.push_back(std::move(info));
}

}  // namespace

void walk_events(MergeReading& reading, SeasonReport& report, bool show_progress) {
  Run& run = reading.run;
  open_debug_log(run);
  run.debug_level = 1;
  run.event_count = 1;
  run.id = 1;
  run.fln.set(99, "event/event.evt");
  EventState event;
  read_event_file(reading, event);

  reading.role = "pdl file";
  reading.file = &run.fln[3];
  reading.console_mark = reading.console_text.tellp();
  std::int32_t ixr = 0;
  std::int32_t iyr = 0;
  inpgrd(run, ixr, iyr, 2);
  run.ixr = ixr;
  run.iyr = iyr;
  report.grid = run.pdl_grid;
  report.rows = iyr > 0 ? iyr : 0;
  report.cols = ixr > 0 ? ixr : 0;
  DayGrids grids;
  grids.resize(report.cell_count());
  report.cells.resize(report.cell_count());

  std::int32_t day_of_year = 0;
  const std::int32_t events = run.event_count;  // later event files add no events
  for (run.id = 1; run.id <= events; ++run.id) {
    if (run.id > 1) {
      run.fln.set(99, run.event_fln.at(static_cast<std::size_t>(run.id)));
      read_event_file(reading, event);
    }
    walk_event(reading, report, grids, day_of_year, events, show_progress);
  }
}

}  // namespace vrenk::report
