#include "event_walk.hpp"

#include <algorithm>
#include <array>
#include <cmath>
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

// The rows of the run's grid that a frame on its file's own grid covers, and how many
// columns of each: cells beyond the file's grid are 0.
struct Overlap {
  std::int32_t rows = 0;
  std::size_t cols = 0;
};

Overlap overlap(const r2c::Frame& frame, std::int32_t rows, std::int32_t cols) {
  return {std::min(rows, std::max(frame.rows, 0)),
          std::min(static_cast<std::size_t>(cols), static_cast<std::size_t>(std::max(frame.cols, 0)))};
}

// target = the frame on the run's grid.
void copy_frame(const r2c::Frame& frame, std::int32_t rows, std::int32_t cols, float* target) {
  const auto width = static_cast<std::size_t>(cols);
  const Overlap o = overlap(frame, rows, cols);
  for (std::int32_t row = 1; row <= rows; ++row) {
    float* out = target + static_cast<std::size_t>(row - 1) * width;
    const std::size_t from = row <= o.rows ? o.cols : 0;
    if (from > 0) std::memcpy(out, frame.row(row), from * sizeof(float));
    std::fill(out + from, out + width, 0.0f);
  }
}

// sum += the frame, and peak = the larger of the two, cell by cell.
void add_frame(const r2c::Frame& frame, std::int32_t rows, std::int32_t cols, float* __restrict sum,
               float* __restrict peak) {
  const auto width = static_cast<std::size_t>(cols);
  const Overlap o = overlap(frame, rows, cols);
  for (std::int32_t row = 1; row <= o.rows; ++row) {
    const float* __restrict in = frame.row(row);
    float* s = sum + static_cast<std::size_t>(row - 1) * width;
    float* p = peak + static_cast<std::size_t>(row - 1) * width;
    for (std::size_t c = 0; c < o.cols; ++c) {
      s[c] += in[c];
      p[c] = in[c] > p[c] ? in[c] : p[c];
    }
  }
}

// An output frame into the day's output sum: a field of asterisks (NaN) adds nothing and
// marks its cell, whose day sum is then unknown.
void add_output_frame(const r2c::Frame& frame, std::int32_t rows, std::int32_t cols, DayGrids& grids,
                      float* __restrict peak) {
  if (frame.asterisks.count == 0) {
    add_frame(frame, rows, cols, grids.output_sum.data(), peak);
    return;
  }
  grids.output_asterisks += frame.asterisks.count;
  const auto width = static_cast<std::size_t>(cols);
  const Overlap o = overlap(frame, rows, cols);
  for (std::int32_t row = 1; row <= o.rows; ++row) {
    const float* in = frame.row(row);
    const std::size_t base = static_cast<std::size_t>(row - 1) * width;
    for (std::size_t c = 0; c < o.cols; ++c) {
      if (std::isnan(in[c])) {
        grids.asterisk_cells[base + c] = 1;
        continue;
      }
      grids.output_sum[base + c] += in[c];
      peak[base + c] = std::max(peak[base + c], in[c]);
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

void note_stop(MergeReading& reading, std::int32_t hour, std::string what, std::vector<std::string> lines) {
  ReadingStop& stop = reading.stop;
  stop.stopped = true;
  stop.event = reading.run.id;
  stop.hour = hour;
  stop.role = reading.role;
  stop.file = reading.file != nullptr ? *reading.file : std::string();
  stop.what = std::move(what);
  stop.lines = std::move(lines);
}

// Runs `read`; a fault of a file ends the reading of the run there, as it ends vrenk's run.
template <typename Read>
void reading_may_stop(MergeReading& reading, std::int32_t hour, Read read) {
  try {
    read();
  } catch (const input_fault& e) {
    note_stop(reading, hour, fault_account(e), e.lines());
  } catch (const file_error& e) {
    note_stop(reading, hour, e.path + ": " + e.what(), {"ERROR: the file " + e.path + " cannot be read: " + e.what()});
  } catch (const fatal_stop&) {
    const std::string text = lines_of_current_call(reading);
    std::vector<std::string> lines;
    std::string joined;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      lines.push_back(text.substr(start, end - start));
      if (!lines.back().empty()) joined += (joined.empty() ? "" : " ") + lines.back();
      start = end + 1;
    }
    note_stop(reading, hour, (reading.file != nullptr ? *reading.file + ": " : std::string()) + joined,
              std::move(lines));
  }
}

struct ChosenCell {
  bool given = false;
  std::size_t index = 0;
};

// One event: every hour of the event's year, as vrenk runs it. `opened`: the event's
// files are open (false: reading stopped before the event).
void walk_event(MergeReading& reading, SeasonReport& report, DayGrids& grids, std::int32_t& day_of_year,
                bool show_progress, ChosenCell& chosen) {
  Run& run = reading.run;
  EventInfo info;
  info.id = run.id;
  info.event_file = run.fln[99];
  info.start = Date{run.event_year, run.event_month, run.event_day};
  info.first_day = report.days.size();
  const std::int32_t year_hours = event_hours(run.event_year);
  info.last_hour = year_hours;

  std::int32_t jz = 0;
  timer(run, jz, 1, day_of_year);
  if (run.id == 1) {
    open_event_files(reading);  // nothing is reported without the first event's inputs
  } else if (!reading.stop.stopped) {
    reading_may_stop(reading, 0, [&] { open_event_files(reading); });
  }
  info.warnings = reading.warnings;

  const auto total = static_cast<std::uint64_t>(reading.hourly.frames_in_file + reading.daily.frames_in_file +
                                                reading.merged.frames_in_file);
  tools::ProgressBar progress("event " + std::to_string(run.id) + "/" + std::to_string(report.events_in_chain), total,
                              "frames", show_progress);
  // Whether the output had frames left when the day's first frame was looked for, and the
  // day's first output frame (file order).
  bool output_available = false;
  std::int64_t output_first = 0;
  Date day_date;
  grids.clear();
  const std::int32_t rows = report.rows;
  const std::int32_t cols = report.cols;
  CellTotals& cells = report.cells;
  std::int64_t hourly_first = 0;

  for (std::int32_t hour = 1; hour <= year_hours; ++hour) {
    const MergeHour at = merge_hour(jz);
    if (at.day_start) {
      day_date = Date{run.clock.clock_year, run.clock.clock_month, run.clock.clock_day};
      hourly_first = 0;
      output_available = reading.merged.has_frames_left();
      output_first = 0;
    }
    if (!reading.stop.stopped)
      reading_may_stop(reading, jz, [&] {
        if (const FrameRead daily = read_daily_frame(reading, jz)) {
          copy_frame(*daily, rows, cols, grids.daily.data());
          ++grids.daily_frames;
        }
        const FrameRead hourly = read_hourly_frame(reading, jz);
        if (!hourly) return;
        add_frame(*hourly, rows, cols, grids.hourly_sum.data(), cells.hourly_peak.data());
        ++grids.hourly_frames;
        if (hourly_first == 0) hourly_first = reading.hourly.frames_read;
        // The chosen cell's hyetograph shows the day of its largest hourly value.
        if (chosen.given) report.worst.chosen.offer(cells.hourly_peak[chosen.index], chosen.index, report.days.size());
        // vrenk wrote the day's output frames at its end, in the order of the hours, each
        // stamped with the stamp of the hourly frame it was made from (a frame without a
        // value above 0 not at all). Taking each as its hourly frame is read keeps the
        // output's reader working beside the inputs' instead of after them.
        if (const r2c::Frame* output = read_output_frame(reading, hourly->stamp)) {
          add_output_frame(*output, rows, cols, grids, cells.output_peak.data());
          ++grids.output_frames;
          if (output_first == 0) output_first = reading.merged.frames_read;
        }
      });

    if (at.day_end) {
      const std::size_t day_index = report.days.size();
      DayRecord day;
      if (reading.stop.stopped) {
        day.daily_frames = grids.daily_frames;
        day.hourly_frames = grids.hourly_frames;
        day.output = DayOutput::not_read;
      } else {
        // An output that ends, or cannot be read on, inside the day's frames leaves the day
        // without a known output.
        const bool truncated = output_available && (reading.merged.state == OutputFileState::truncated ||
                                                    reading.merged.state == OutputFileState::unreadable);
        day = finish_day(grids, cells, output_available, truncated, &report.worst, day_index);
        day.output_first_frame = output_first;
      }
      day.hourly_first_frame = hourly_first;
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
  note_unread_causes(reading, year_hours);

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
  ChosenCell chosen;
  if (report.chosen_cell && report.chosen_cell->row <= report.rows && report.chosen_cell->col <= report.cols) {
    chosen.given = true;
    chosen.index = report.cell_index(report.chosen_cell->row, report.chosen_cell->col);
  }

  std::int32_t day_of_year = 0;
  const std::int32_t events = run.event_count;  // later event files add no events
  report.events_in_chain = events;
  for (run.id = 1; run.id <= events && !reading.stop.stopped; ++run.id) {
    if (run.id > 1) {
      run.fln.set(99, run.event_fln.at(static_cast<std::size_t>(run.id)));
      reading_may_stop(reading, 0, [&] { read_event_file(reading, event); });
      if (reading.stop.stopped) break;
    }
    walk_event(reading, report, grids, day_of_year, show_progress, chosen);
  }
  report.stop = reading.stop;
}

}  // namespace vrenk::report
