#include "gridio/r2c_reader.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/free_line.hpp"
#include "common/text.hpp"
#include "gridio/frame_hours.hpp"
#include "r2c/r2c_error.hpp"

namespace vrenk {

namespace {

// Room for the frame of a file: `inarray` keeps covering the run's grid and every grid it
// already held (other handles still read into it), and grows to take this file's grid.
void ensure_frame_buffer(Run& run, std::int32_t rows, std::int32_t cols) {
  GridArray& array = run.inarray;
  const std::int32_t held_rows = array.exists() ? array.rows() : 0;
  const std::int32_t held_cols = array.exists() ? array.cols() : 0;
  if (array.exists() && held_rows >= std::max(rows, run.iyr) && held_cols >= std::max(cols, run.ixr)) return;
  const std::int32_t new_rows = std::max({held_rows, rows, run.iyr, 0});
  const std::int32_t new_cols = std::max({held_cols, cols, run.ixr, 0});
  try {
    array.create(new_rows, new_cols);
  } catch (const std::bad_alloc&) {
    fatal(run.console, {"Error with allocation of inarray in read_r2c"});
  } catch (const std::length_error&) {
    fatal(run.console, {"Error with allocation of inarray in read_r2c"});
  }
}

void check_unit(Run& run, std::int32_t unit) {
  if (unit < 1 || unit > R2cReaderState::max_unit)
    fatal(run.console, {free_line("read_r2c: unit number", unit, "is outside 1 to", R2cReaderState::max_unit),
                        "Program aborted in read_r2c"});
}

bool differs(float a, float b) { return std::fabs(a - b) > 0.001f; }

// The header's grid against the run's grid; only warnings, the run goes on. True when
// they differ.
bool check_grid(Run& run, const R2cHeader& header, const std::string& name) {
  const GridDefinition& grid = run.pdl_grid;
  Console& console = run.console;
  bool mismatch = false;
  const auto report = [&](bool differ, std::string_view text) {
    if (!differ) return;
    console.line(text);
    mismatch = true;
  };
  report(differs(header.xorigin, grid.xorigin), "xorigin_temp.ne.xorigin");
  report(differs(header.yorigin, grid.yorigin), "yorigin_temp.ne.yorigin");
  report(differs(header.xdelta, grid.xdelta), "xdelta_temp.ne.xdelta");
  report(differs(header.ydelta, grid.ydelta), "ydelta_temp.ne.ydelta");
  report(header.xcount != grid.xcount, "xcount_temp.ne.xcount");
  report(header.ycount != grid.ycount, "ycount_temp.ne.ycount");
  if (!mismatch) return false;
  console.line("WARNING");
  console.line(free_line("Mismatch between ", first_chars(name, 60)));
  console.line("    and SHD files");
  console.line("Check files for origins, deltas and counts");
  console.line("Could be due to # significant digits in header");
  console.line("   file      shd file");
  console.line(free_line(header.xorigin, grid.xorigin));
  console.line(free_line(header.yorigin, grid.yorigin));
  console.line(free_line(header.xdelta, grid.xdelta));
  console.line(free_line(header.ydelta, grid.ydelta));
  console.line(free_line(header.xcount, grid.xcount));
  console.line(free_line(header.ycount, grid.ycount));
  console.line("Possible problem: pdl file does not match grid");
  console.line("No problem if intended - eg for Grib2 files");
  return true;
}

void first_frame_warning(Console& console, const std::string& name, std::int64_t first_hour) {
  console.line(free_line("finished reading 1st frame header in ", first_chars(name, 30)));
  console.line(free_line("frameHour=", first_hour));
  console.line("WARNING:");
  console.line("first frame not labeled as frame # 1");
  console.line(free_line("in file ", first_chars(name, 50)));
  console.empty();
}

std::vector<std::string> not_found_lines(const std::string& name, std::int32_t fln_no, std::int32_t unit_no) {
  return {"Attempting to open file name ",          first_chars(name, 72),
          free_line("Fln number  ", fln_no),        free_line("Unit number ", unit_no),
          "but it is not found (in this location)", "Program aborted in read_r2c @ 95"};
}

std::vector<std::string> bad_row_lines(const R2cUnit& unit, std::int32_t unit_no, const std::string& name,
                                       std::int32_t row) {
  return {free_line(" frameHour", unit.frameHour),
          " last data read:",
          free_line(" row   = ", row, " column= ", unit.xcount + 1),
          free_line(" unit number ", unit_no),
          free_line(" file name   ", first_chars(name, 40)),
          "",
          " program aborted - read_r2c @ 364"};
}

// A fault of the file, told in the program's own lines: written and the run stopped, or
// thrown to a tool that follows the program's reading.
[[noreturn]] void fault(Run& run, const R2cReaderState& state, const r2c_error& e, std::vector<std::string> lines) {
  if (!state.stop_run_on_error) throw e.with_lines(std::move(lines));
  fatal(run.console, lines);
}

// `inarray` as reading the frame's rows into it would leave it: the frame in its first rows
// and columns, 0 everywhere else.
void copy_into_inarray(GridArray& array, const GridArray& frame) {
  const std::size_t width = static_cast<std::size_t>(array.cols());
  const std::size_t cols = static_cast<std::size_t>(frame.cols());
  float* out = array.cells().data();
  const float* in = frame.cells().data();
  if (cols == width) {
    std::copy(in, in + frame.cells().size(), out);
  } else {
    for (int row = 1; row <= frame.rows(); ++row) {
      float* target = array.row(row);
      std::copy(frame.row(row), frame.row(row) + cols, target);
      std::fill(target + cols, target + width, 0.0f);
    }
  }
  std::fill(out + static_cast<std::size_t>(frame.rows()) * width, out + array.cells().size(), 0.0f);
}

}  // namespace

void open_r2c_input(Run& run, R2cReaderState& state, std::int32_t unit_no, std::int32_t fln_no) {
  check_unit(run, unit_no);
  Console& console = run.console;
  const std::string& name = run.fln[fln_no];
  R2cUnit& unit = state.units[static_cast<std::size_t>(unit_no)];

  if (!file_exists(name)) {
    if (state.stop_run_on_error) fatal(console, not_found_lines(name, fln_no, unit_no));
    throw r2c_error(r2c_error::kind::not_found, name, not_found_lines(name, fln_no, unit_no));
  }
  unit.file.reset();  // the file is reopened: what was read ahead is void

  // The note that the file is open comes before whatever its header says.
  bool said_open = false;
  const auto say_open = [&] {
    if (said_open) return;
    said_open = true;
    if (run.debug_level > 0) console.line(free_line("Opened unit", unit_no, " filename  ", first_chars(name, 40)));
  };
  R2cReadOptions options;
  options.name = name;
  options.threads = state.read_ahead;
  options.read_ahead_bytes = unit.read_ahead_bytes;
  options.read_ahead_min_cells = state.read_ahead_min_cells;
  options.read_ahead_min_laps = state.read_ahead_min_laps;
  options.split_scan_bytes = state.split_scan_bytes;
  options.buffered_rows = run.iyr;  // the run holds buffers of its own grid anyway
  options.buffered_cols = run.ixr;
  options.warning = [&](std::string_view line) {
    say_open();
    console.line(line);
  };
  try {
    unit.file = std::make_unique<R2cReader>(native_path(name), options);
    say_open();
    R2cReader& file = *unit.file;
    const R2cHeader& header = file.header();
    R2cGeometry& geometry = run.geometry;
    geometry.xcount_temp = header.xcount;
    geometry.ycount_temp = header.ycount;
    geometry.xdelta_temp = header.xdelta;
    geometry.ydelta_temp = header.ydelta;
    geometry.xorigin_temp = header.xorigin;
    geometry.yorigin_temp = header.yorigin;
    unit.grid_differs = check_grid(run, header, name);

    // The frame numbered 1 fixes the time reference of every file.
    const R2cFrameCount& count = file.count_frames();
    if (count.numbered_one) {
      const FrameHeader& one = *count.numbered_one;
      state.ref_day = julian_day(one.year, one.month, one.day);
      state.ref_hour = one.hour;
    }
    state.r2c_header = header;
    unit.frames_counted = count.frames;
    unit.frames_read = 0;

    const FrameHeader& first = file.waiting();
    unit.first_frame_hour = hour_number(first, state.ref_day, state.ref_hour);
    run.nextframe = first.stamp();
    if (unit.first_frame_hour != 1) first_frame_warning(console, name, unit.first_frame_hour);
    unit.frameHour = 1;  // the first frame of a file is always read at hour 1
    unit.waiting_stamp = run.nextframe;
    unit.waiting_found_at = 0;

    // Each file's frames are read with its own grid.
    unit.xcount = std::max(header.xcount, 0);
    unit.ycount = std::max(header.ycount, 0);
    file.start_reading();
  } catch (const r2c_error& e) {
    if (e.code() != r2c_error::kind::not_found && e.code() != r2c_error::kind::cannot_open) say_open();
    fault(run, state, e, e.code() == r2c_error::kind::not_found ? not_found_lines(name, fln_no, unit_no) : e.lines());
  }
  run.geometry.xcount_temp = unit.xcount;
  run.geometry.ycount_temp = unit.ycount;
}

FrameRead read_frame(Run& run, R2cReaderState& state, std::int32_t unit_no, std::int32_t fln_no, std::int32_t hour) {
  check_unit(run, unit_no);
  R2cUnit& unit = state.units[static_cast<std::size_t>(unit_no)];
  if (hour != unit.frameHour) return {};  // no frame of this file is due at this hour
  if (!unit.is_open()) return {};         // the file ended before
  Console& console = run.console;
  const std::string& name = run.fln[fln_no];
  R2cReader& file = *unit.file;

  FrameRead read;
  try {
    const R2cFrame frame = file.next();
    read.values = frame.values;
    read.stamp = frame.stamp;
  } catch (const r2c_error& e) {
    fault(run, state, e,
          e.code() == r2c_error::kind::bad_row ? bad_row_lines(unit, unit_no, name, e.row()) : e.lines());
  }
  ++unit.frames_read;
  if (!file.has_next()) {
    const std::string closed = free_line("read_r2c: Closed unit ", unit_no, " Filename=  ", first_chars(name, 40));
    if (run.debug_log.is_open()) run.debug_log.line(closed);
    console.line(closed);
    return read;
  }
  const FrameHeader& next = file.waiting();
  unit.waiting_stamp = next.stamp();
  unit.frameHour = hour_number(next, state.ref_day, state.ref_hour);
  unit.waiting_found_at = hour;
  return read;
}

void read_r2c(Run& run, R2cReaderState& state, std::int32_t unit, std::int32_t fln_no, char mode, std::int32_t hour,
              bool& found) {
  check_unit(run, unit);
  if (mode == '1') {
    open_r2c_input(run, state, unit, fln_no);
    const R2cUnit& record = state.units[static_cast<std::size_t>(unit)];
    ensure_frame_buffer(run, record.ycount, record.xcount);
    return;
  }
  const R2cUnit& record = state.units[static_cast<std::size_t>(unit)];
  ensure_frame_buffer(run, record.ycount, record.xcount);
  run.geometry.xcount_temp = record.xcount;
  run.geometry.ycount_temp = record.ycount;
  const FrameRead read = read_frame(run, state, unit, fln_no, hour);
  if (!read) return;
  copy_into_inarray(run.inarray, *read.values);
  found = true;
  if (record.is_open()) run.nextframe = record.waiting_stamp;
}

}  // namespace vrenk
