#include "reading/season_walk.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "grid/clock.hpp"
#include "progress_bar.hpp"
#include "project/event_inputs.hpp"
#include "project/project.hpp"
#include "reading/output_reading.hpp"

namespace vrenk::report {

namespace {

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

// An hourly frame for which the output holds no frame into the day's unwritten frames; the
// cells beyond the frame's grid are 0.
void add_unwritten_frame(const r2c::Frame& frame, std::int32_t rows, std::int32_t cols, DayGrids& grids) {
  const auto width = static_cast<std::size_t>(cols);
  const Overlap o = overlap(frame, rows, cols);
  for (std::int32_t row = 1; row <= o.rows; ++row) {
    const float* in = frame.row(row);
    const std::size_t base = static_cast<std::size_t>(row - 1) * width;
    for (std::size_t c = 0; c < o.cols; ++c) {
      grids.kept_sum[base + c] += in[c];
      grids.kept_max[base + c] = std::max(grids.kept_max[base + c], in[c]);
      grids.kept_min[base + c] = std::min(grids.kept_min[base + c], in[c]);
    }
  }
  ++grids.kept_frames;
}

// What an input's header read warned about, one line each.
std::string input_warnings(const project::InputTally& t, const std::string& header_warnings) {
  std::string text = header_warnings;
  if (t.grid_differs) text += t.file.name + ": its grid differs from the pdl grid (vrenk warns and reads it on)\n";
  if (t.frames_in_file == 0)
    text += t.file.name + ": it holds no frame\n";
  else if (t.first_frame_hour != 1)
    text += t.file.name + ": its first frame is not on hour 1 (vrenk warns and reads it there)\n";
  return text;
}

// The run as the walk goes: the grid, the clock (which runs on across events), and the cell
// whose hyetograph was asked for.
struct Walk {
  SeasonReport& report;
  DayGrids grids;
  project::Grid grid;
  project::HourReference reference;
  ClockValues clock;
  std::int32_t day_of_year = 0;
  ClockStart start;
  std::optional<std::size_t> chosen;  // the cell of --cell, inside the grid
  bool show_progress = false;

  void advance(std::int32_t hour) { advance_clock(clock, hour, day_of_year, start); }
  Date clock_date() const { return Date{clock.clock_year, clock.clock_month, clock.clock_day}; }
};

// The hours of one event as the report goes through them: each day's frames into the day's
// grids, reduced to its row as the day ends; after a stop, the days without figures.
class EventHours final : public project::HourVisitor {
 public:
  EventHours(Walk& walk, EventInfo& info, project::EventInputs* inputs, OutputReading* output)
      : walk_(walk), info_(info), inputs_(inputs), output_(output), total_(total_frames(info, output)) {}

  void hour_starts(const project::MergeHour& at) override {
    hour_ = at.hour;
    hour_ended_ = false;
    if (!at.day_start) return;
    day_date_ = walk_.clock_date();
    day_ = DayRecord{};
    output_available_ = output_ != nullptr && output_->record().has_frames_left();
  }

  void daily_frame(const project::MergeHour&, const r2c::Frame& frame) override {
    SeasonReport& r = walk_.report;
    project::copy_frame(frame, r.rows, r.cols, walk_.grids.daily.data());
    ++walk_.grids.daily_frames;
    info_.daily.frame_read(frame, inputs_->daily().tally());
    day_.daily_stamp = frame.stamp;
  }

  void hourly_frame(const project::MergeHour& at, const r2c::Frame& frame) override {
    SeasonReport& r = walk_.report;
    CellTotals& cells = r.cells;
    add_frame(frame, r.rows, r.cols, walk_.grids.hourly_sum.data(), cells.hourly_peak.data());
    ++walk_.grids.hourly_frames;
    const project::InputTally& tally = inputs_->hourly().tally();
    info_.hourly.frame_read(frame, tally);
    if (day_.hourly_first_frame == 0) {
      day_.hourly_first_frame = tally.frames_read;
      day_.hourly_first_stamp = frame.stamp;
    }
    day_.hourly_last_stamp = frame.stamp;
    if (day_.hourly_first_slot == 0) day_.hourly_first_slot = at.slot;
    day_.hourly_last_slot = at.slot;
    // The chosen cell's hyetograph shows the day of its largest hourly value.
    if (walk_.chosen) r.worst.chosen.offer(cells.hourly_peak[*walk_.chosen], *walk_.chosen, r.days.size());
    // vrenk wrote the day's output frames at its end, in the order of the hours, each
    // stamped with the stamp of the hourly frame it was made from (a frame without a value
    // above 0 not at all). Taking each as its hourly frame is read keeps the output's reader
    // working beside the inputs' instead of after them.
    if (output_ == nullptr) return;
    if (const r2c::Frame* out = output_->frame_with_stamp(frame.stamp)) {
      add_output_frame(*out, r.rows, r.cols, walk_.grids, cells.output_peak.data());
      ++walk_.grids.output_frames;
      if (day_.output_first_frame == 0) day_.output_first_frame = output_->record().frames_read;
    } else {
      add_unwritten_frame(frame, r.rows, r.cols, walk_.grids);
    }
  }

  void hour_ends(const project::MergeHour& at) override {
    hour_ended_ = true;
    if (at.day_end) end_day(at);
    progress_.update(frames_done());
    walk_.advance(at.hour + 1);
  }

  /// The hour in hand (the last one started; 0 before the first).
  std::int32_t hour() const { return hour_; }

  /// The inputs are not read from the hour in hand on: the rest of that hour and the
  /// event's later hours, whose days have no figures.
  void rest_without_figures(std::int32_t last_hour) {
    stopped_ = true;
    if (hour_ > 0 && !hour_ended_) hour_ends(project::merge_hour(hour_));
    for (std::int32_t hour = hour_ + 1; hour <= last_hour; ++hour) {
      const project::MergeHour at = project::merge_hour(hour);
      hour_starts(at);
      hour_ends(at);
    }
  }
  void finish() { progress_.finish(); }

 private:
  static std::uint64_t total_frames(const EventInfo& info, const OutputReading* output) {
    const auto frames = [](const FileTally& f) {
      return static_cast<std::uint64_t>(std::max<std::int64_t>(0, f.frames_in_file));
    };
    return frames(info.hourly) + frames(info.daily) + (output != nullptr ? frames(output->record()) : 0);
  }

  std::uint64_t frames_done() const {
    const std::int64_t done =
        (inputs_ ? inputs_->hourly().tally().frames_read + inputs_->daily().tally().frames_read : 0) +
        (output_ ? output_->record().frames_read : 0);
    return static_cast<std::uint64_t>(done);
  }

  void end_day(const project::MergeHour& at) {
    SeasonReport& r = walk_.report;
    DayGrids& grids = walk_.grids;
    const std::size_t day_index = r.days.size();
    DayRecord day;
    if (stopped_) {
      day.daily_frames = grids.daily_frames;
      day.hourly_frames = grids.hourly_frames;
      day.output = DayOutput::not_read;
    } else {
      // An output that ends, or cannot be read on, inside the day's frames leaves the day
      // without a known output.
      const OutputFileState state = output_ ? output_->record().state : OutputFileState::absent;
      const bool truncated =
          output_available_ && (state == OutputFileState::truncated || state == OutputFileState::unreadable);
      const bool filled = output_ != nullptr && output_->record().fill.filled();
      day = finish_day(grids, r.cells, output_available_, truncated, &r.worst, day_index, filled);
      day.output_first_frame = day_.output_first_frame;
    }
    day.hourly_first_frame = day_.hourly_first_frame;
    day.daily_stamp = day_.daily_stamp;
    day.hourly_first_stamp = day_.hourly_first_stamp;
    day.hourly_last_stamp = day_.hourly_last_stamp;
    day.hourly_first_slot = day_.hourly_first_slot;
    day.hourly_last_slot = day_.hourly_last_slot;
    day.event = info_.id;
    day.day = at.day;
    day.date = day_date_;
    r.days.push_back(day);
    grids.clear();
  }

  Walk& walk_;
  EventInfo& info_;
  project::EventInputs* inputs_;
  OutputReading* output_;
  std::uint64_t total_ = 0;
  tools::ProgressBar progress_{"event " + std::to_string(info_.id) + "/" + std::to_string(walk_.report.events_in_chain),
                               total_, "frames", walk_.show_progress};
  std::int32_t hour_ = 0;
  bool hour_ended_ = false;
  bool stopped_ = false;
  // The day in hand: its date, whether the output had frames left when it began, and the
  // first frames and stamps of its files.
  Date day_date_;
  bool output_available_ = false;
  DayRecord day_;
};

// Whether vrenk's run, by the last position of the clock in its debug log, got past the
// event in hand, whose first hour the walk's clock is at: its last hour is `hours`. A debug
// log of another run than the one that wrote the outputs (copied in from elsewhere) would
// fool it.
bool run_went_past(const Walk& walk, std::int32_t hours) {
  if (!walk.report.debug_clock.found) return false;
  ClockValues clock = walk.clock;
  std::int32_t day_of_year = walk.day_of_year;
  for (std::int32_t hour = 2; hour <= hours; ++hour) advance_clock(clock, hour, day_of_year, walk.start);
  return walk.report.debug_clock.past(clock.clock_year, clock.clock_month, clock.clock_day, clock.clock_hour);
}

void note_stop(SeasonReport& report, std::int32_t event, std::int32_t hour, std::string role, std::string file,
               std::string what, bool missing = false) {
  report.stop = {true, event, hour, std::move(role), std::move(file), std::move(what), missing};
}

bool missing(const project::input_error& e) { return e.code() == r2c::error::kind::not_found; }

// One event: its inputs opened as vrenk opens them, its output beside them, and every hour
// of its year. A fault of the first event's inputs leaves nothing to report.
void read_event(Walk& walk, const project::Event& event) {
  SeasonReport& report = walk.report;
  EventInfo info;
  info.id = event.number;
  info.event_file = event.file.name;
  info.start = Date{event.start.year, event.start.month, event.start.day};
  info.first_day = report.days.size();
  info.last_hour = event.hours;
  info.hourly.name = event.hourly.name;
  info.hourly.schedule.file = event.hourly;
  info.daily.name = event.daily.name;
  info.daily.schedule.file = event.daily;
  info.merged.name = event.output.name;

  try {
    walk.advance(1);
  } catch (const clock_error& e) {
    if (event.number == 1) throw project_unreadable(event.file.name + ": " + e.what());
    note_stop(report, event.number, 0, "event file", event.file.name, event.file.name + ": " + e.what());
    return;
  }

  std::string header_warnings[2];
  project::InputOptions options;
  options.on_notice = [&](const project::InputNotice& n) {
    if (n.code == project::InputNotice::kind::header_warning)
      header_warnings[n.role == project::InputRole::hourly ? 0 : 1] += n.text + "\n";
  };
  std::optional<project::EventInputs> inputs;
  std::optional<OutputReading> output;
  try {
    inputs.emplace(project::EventInputs::open(event, walk.grid, walk.reference, options));
  } catch (const project::input_error& e) {
    if (event.number == 1)
      throw project_unreadable(std::string(e.what()) + " (the " + project::role_name(e.role()) + " of event 1)");
    note_stop(report, event.number, 0, project::role_name(e.role()), e.file(), e.what(), missing(e));
    // vrenk opens an event's output after its inputs: it wrote none for this event.
    info.merged.state = OutputFileState::not_written;
  }
  if (inputs) {
    info.hourly.take(inputs->hourly().tally());
    info.daily.take(inputs->daily().tally());
    info.warnings = input_warnings(inputs->hourly().tally(), header_warnings[0]) +
                    input_warnings(inputs->daily().tally(), header_warnings[1]);
    output.emplace(event.output, info.hourly, info.daily, run_went_past(walk, event.hours));
  }

  EventHours hours(walk, info, inputs ? &*inputs : nullptr, output ? &*output : nullptr);
  try {
    if (inputs)
      inputs->walk(event.hours, hours);
    else
      hours.rest_without_figures(event.hours);
  } catch (const project::input_error& e) {
    note_stop(report, event.number, hours.hour(), project::role_name(e.role()), e.file(), e.what(), missing(e));
    hours.rest_without_figures(event.hours);
  } catch (const clock_error& e) {
    note_stop(report, event.number, hours.hour(), "event file", event.file.name, event.file.name + ": " + e.what());
  }
  hours.finish();

  const bool stopped_here = report.stop.stopped && report.stop.event == event.number;
  if (inputs) {
    info.hourly.take(inputs->hourly().tally());
    info.daily.take(inputs->daily().tally());
  }
  info.hourly.note_unread_cause(event.hours, stopped_here);
  info.daily.note_unread_cause(event.hours, stopped_here);
  if (output) info.merged = output->record();
  info.day_count = report.days.size() - info.first_day;
  report.events.push_back(std::move(info));
}

}  // namespace

void read_season(SeasonReport& report, bool show_progress) {
  std::optional<project::EventChain> chain;
  try {
    chain.emplace(project::EventChain::open({}));
  } catch (const project::project_error& e) {
    throw project_unreadable(e.what());
  }
  Walk walk{report, {}, chain->grid(), {}, {}, 0, {}, {}, show_progress};
  report.grid = walk.grid.definition;
  report.rows = std::max(walk.grid.rows, 0);
  report.cols = std::max(walk.grid.columns, 0);
  report.events_in_chain = chain->event_count();
  walk.grids.resize(report.cell_count());
  report.cells.resize(report.cell_count());
  if (report.chosen_cell && report.chosen_cell->row <= report.rows && report.chosen_cell->col <= report.cols)
    walk.chosen = report.cell_index(report.chosen_cell->row, report.chosen_cell->col);

  for (std::int32_t number = 1; !report.stop.stopped; ++number) {
    std::optional<project::Event> event;
    try {
      event = chain->next();
    } catch (const project::project_error& e) {
      // The first event was read when the chain was opened: this is a later one.
      note_stop(report, number, 0, "event file", e.file(), e.what(),
                e.code() == project::project_error::kind::not_found);
      break;
    }
    if (!event) break;
    if (number == 1) walk.start = {event->start.year, event->start.month, event->start.day};
    read_event(walk, *event);
  }
}

}  // namespace vrenk::report
