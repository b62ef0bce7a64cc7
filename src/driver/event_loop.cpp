#include "driver/event_loop.hpp"

#include <sys/stat.h>

#include <new>
#include <string>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/free_line.hpp"
#include "common/number_format.hpp"
#include "common/replaced_file.hpp"
#include "common/text.hpp"
#include "driver/event_report.hpp"
#include "driver/merge_step.hpp"
#include "driver/session.hpp"
#include "event/event_reader.hpp"
#include "grid/model_clock.hpp"
#include "grid/pdl_reader.hpp"
#include "gridio/merge_schedule.hpp"
#include "gridio/r2c_writer.hpp"

namespace vrenk {

namespace {

// Allocates one work array; the run cannot go on without it.
template <typename Allocate>
void allocate_or_stop(Run& run, const char* message, Allocate allocate) {
  try {
    allocate();
  } catch (const std::bad_alloc&) {
    fatal(run.console, {message});
  } catch (const std::length_error&) {
    fatal(run.console, {message});
  }
}

void allocate_work_arrays(Session& session) {
  Run& run = session.run;
  MergeState& merge = session.merge;
  const std::int32_t rows = run.iyr;
  const std::int32_t cols = run.ixr;
  merge.rows = rows > 0 ? rows : 0;
  merge.cols = cols > 0 ? cols : 0;
  // The run holds at least 29 grids (24 hourly slots, daily, sum, ratio and out, and the
  // frame an input is read into); refuse a grid whose arrays together would not fit,
  // before allocating any of them.
  const std::uint64_t cells = static_cast<std::uint64_t>(merge.rows) * static_cast<std::uint64_t>(merge.cols);
  if (!GridArray::fits_in_memory(cells * (29 * sizeof(float) + DryFill::bytes_per_cell(merge.fill.method()))))
    fatal(run.console, {"Error with allocation of hourly_slots in vrenk"});
  allocate_or_stop(run, "Error with allocation of hourly_slots in vrenk", [&] {
    for (std::size_t h = 1; h <= 24; ++h) allocate_vector(merge.hourly_slots[h], rows, cols, 1);
  });
  allocate_or_stop(run, "Error with allocation of daily_field in vrenk",
                   [&] { allocate_vector(merge.daily_field, rows, cols, 1); });
  allocate_or_stop(run, "Error with allocation of hourly_sum in vrenk",
                   [&] { allocate_vector(merge.hourly_sum, rows, cols, 1); });
  allocate_or_stop(run, "Error with allocation of array_temp @ 46",
                   [&] { allocate_vector(merge.array_temp, rows, cols, 1); });
  allocate_or_stop(run, "Error with allocation of outarray in vrenk", [&] { run.outarray.create(rows, cols); });
  allocate_or_stop(run, "Error with allocation of the arrays of --fill-dry in vrenk",
                   [&] { merge.fill.allocate(rows, cols); });
  // No `inarray`: the merge takes each frame from the reader's own buffer.
}

// The output header: the run's grid, the event's names and settings, three comments, and
// the fill method when dry cell-days are filled. The geometry is written as the suite writes
// real values: 6 decimals in 16 columns.
r2c::Header output_header(const Run& run, const FillMethod& fill) {
  r2c::Header header;
  header.writtenby = "vrenk.exe";
  header.name = "Precipitation";
  header.projection = run.pdl_grid.projection;
  header.ellipsoid = run.pdl_grid.ellipsoid;
  header.zone = run.pdl_grid.zone;
  header.sourcefile = first_chars(run.fln[5], 30);
  if (run.rain_conversion != 0.0f) header.unitconversion = r2c::Number::fixed(run.rain_conversion, 6);
  header.xorigin = r2c::Number::fixed(run.pdl_grid.xorigin, 6);
  header.yorigin = r2c::Number::fixed(run.pdl_grid.yorigin, 6);
  header.xdelta = r2c::Number::fixed(run.pdl_grid.xdelta, 6);
  header.ydelta = r2c::Number::fixed(run.pdl_grid.ydelta, 6);
  header.xcount = run.pdl_grid.xcount;
  header.ycount = run.pdl_grid.ycount;
  header.comments = {
      {"#precip lapse rate   1/m", 0.0f}, {"#radius of influence  km", 0.0f}, {"#smoothing distance   km", 0.0f}};
  header.attributes = {{"Class", 1}};
  if (fill.enabled()) header.keywords.push_back({":FillDry", fill.text()});
  return header;
}

// Whether two names of the file-name table are one existing file, whatever the spelling
// of their paths.
bool same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(native_path(a).c_str(), &first) == 0 && ::stat(native_path(b).c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The output file is created afresh, under its name followed by ".partial" until it is
// complete: an input of the event, or a debug file, that either name stands for would be
// lost or mixed with the output.
void refuse_output_over_other_files(Run& run) {
  const std::string& output = run.fln[kOutputSlot];
  const std::string partial = partial_path_of(output);
  for (const std::string& other : {run.fln[99], run.fln[3], run.fln[kHourlySlot], run.fln[kDailySlot],
                                   run.debug_log.path(), run.daily_vs_hrly.path()})
    for (const std::string& name : {output, partial})
      if (same_file(name, other))
        fatal(run.console, {free_line("ERROR: the output file", name, "is the file", other, "of this run"),
                            "Creating it would destroy that file",
                            "Program aborted in vrenk: the output file names another file of the run"});
}

void clock_line(Run& run) {
  if (run.clock.clock_hour == 1) run.debug_log.line(std::string(46, '~'));
  std::string text = pad_left("Now", 10);
  append_int(text, run.clock.clock_year, 8);
  append_int(text, run.clock.clock_month, 8);
  append_int(text, run.clock.clock_day, 8);
  append_int(text, run.clock.clock_hour, 8);
  run.debug_log.line(text);
}

// The hours of an event as the merge goes through them: the progress line every four weeks
// of model time and the debug log's clock line before the hour's merge step, the clock
// advanced after it.
class EventHours final : public project::HourVisitor {
 public:
  EventHours(Session& session, std::int32_t year_hours, std::int32_t& jz)
      : session_(session), year_hours_(year_hours), jz_(jz) {}

  void hour_starts(const project::MergeHour& at) override {
    Run& run = session_.run;
    if (at.hour % 672 == 0) run.console.line(free_line("time= ", static_cast<float>(at.hour), "/", year_hours_));
    clock_line(run);
    merge_hour_starts(session_, at);
  }
  void daily_frame(const project::MergeHour& at, const r2c::Frame& frame) override {
    merge_daily_frame(session_, at, frame);
  }
  void hourly_frame(const project::MergeHour& at, const r2c::Frame& frame) override {
    merge_hourly_frame(session_, at, frame);
  }
  void hour_ends(const project::MergeHour& at) override {
    merge_hour_ends(session_, at);
    timer(session_.run, jz_, at.hour + 1, session_.day_of_year);
  }

 private:
  Session& session_;
  std::int32_t year_hours_;
  std::int32_t& jz_;
};

void run_event(Session& session) {
  Run& run = session.run;
  Console& console = run.console;
  console.empty();
  console.line(std::string(53, '~'));
  console.line(free_line("id = ", run.id, "/", run.event_count));
  if (run.id > 1) {
    run.fln.set(99, run.event_fln.at(static_cast<std::size_t>(run.id)));
    console.line(free_line("reading event file id =", run.id));
    read_evt(run, session.event, run.rain_conversion);
  }
  console.line(free_line(first_chars(run.fln[99], 30), run.event_year, run.event_year % 24));
  const std::int32_t year_hours = event_hours(run.event_year);

  std::int32_t jz = 0;
  session.merge.frame_no = 0;
  timer(run, jz, 1, session.day_of_year);

  open_event_inputs(run, session.inputs);
  console.line(free_line("writing the header in", first_chars(run.fln[kOutputSlot], 40)));
  refuse_output_over_other_files(run);
  create_r2c_output(run, session.writer, kOutputUnit, kOutputSlot, output_header(run, session.merge.fill.method()),
                    kOutputLayout);
  session.merge.fill.start_event();

  // Every hour of the event's year, the last one included, so that the event's last day
  // reaches its day end and its frames are written.
  EventHours hours(session, year_hours, jz);
  walk_event_hours(run, session.inputs, year_hours, hours);

  if (session.merge.fill.enabled())
    report_filled_cells(run, session.merge.fill.method(), session.merge.fill.event_counts(), session.merge.cells(),
                        run.fln[kOutputSlot]);
  // What this event lost without stopping: a run that read few of its frames, or wrote
  // values its readers cannot read, must not look like a success.
  report_unread_frames(run, session.inputs.event->hourly().tally(), year_hours);
  report_unread_frames(run, session.inputs.event->daily().tally(), year_hours);
  if (const auto output = session.writer.files.find(kOutputUnit); output != session.writer.files.end())
    report_overflowing_values(run, output->second.overflow, run.fln[kOutputSlot]);

  // The event's output is complete: it goes under its name now, before the next event
  // opens anything, since that event may read it as an input.
  session.flush_outputs();
}

}  // namespace

void run_event_loop(Session& session) {
  Run& run = session.run;
  Console& console = run.console;
  console.line("reading event file id = 1");
  read_evt(run, session.event, run.rain_conversion);
  console.line("Back from read_evt");

  console.line("Reading the pdl file");
  std::int32_t ixr = 0;
  std::int32_t iyr = 0;
  inpgrd(run, ixr, iyr, 2);
  console.line("Back from inpgrd");
  run.ixr = ixr;
  run.iyr = iyr;

  allocate_work_arrays(session);

  const std::int32_t events = run.event_count;  // later changes do not add events
  for (run.id = 1; run.id <= events; ++run.id) run_event(session);
}

}  // namespace vrenk
