#include "gridio/r2c_reader.hpp"

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/free_line.hpp"
#include "common/text.hpp"
#include "gridio/frame_hours.hpp"

namespace vrenk {

namespace {

void check_unit(Run& run, std::int32_t unit) {
  if (unit < 1 || unit > R2cReaderState::max_unit)
    fatal(run.console, {free_line("read_r2c: unit number", unit, "is outside 1 to", R2cReaderState::max_unit),
                        "Program aborted in read_r2c"});
}

bool differs(float a, float b) { return std::fabs(a - b) > 0.001f; }

// The header's grid against the run's grid; only warnings, the run goes on. True when
// they differ.
bool check_grid(Run& run, const r2c::Header& header, const std::string& name) {
  const GridDefinition& grid = run.pdl_grid;
  Console& console = run.console;
  // The header's values as the suite holds them: 32-bit reals.
  const float xorigin = header.xorigin.single();
  const float yorigin = header.yorigin.single();
  const float xdelta = header.xdelta.single();
  const float ydelta = header.ydelta.single();
  bool mismatch = false;
  const auto report = [&](bool differ, std::string_view text) {
    if (!differ) return;
    console.line(text);
    mismatch = true;
  };
  report(differs(xorigin, grid.xorigin), "xorigin_temp.ne.xorigin");
  report(differs(yorigin, grid.yorigin), "yorigin_temp.ne.yorigin");
  report(differs(xdelta, grid.xdelta), "xdelta_temp.ne.xdelta");
  report(differs(ydelta, grid.ydelta), "ydelta_temp.ne.ydelta");
  report(header.xcount != grid.xcount, "xcount_temp.ne.xcount");
  report(header.ycount != grid.ycount, "ycount_temp.ne.ycount");
  if (!mismatch) return false;
  console.line("WARNING");
  console.line(free_line("Mismatch between ", first_chars(name, 60)));
  console.line("    and SHD files");
  console.line("Check files for origins, deltas and counts");
  console.line("Could be due to # significant digits in header");
  console.line("   file      shd file");
  console.line(free_line(xorigin, grid.xorigin));
  console.line(free_line(yorigin, grid.yorigin));
  console.line(free_line(xdelta, grid.xdelta));
  console.line(free_line(ydelta, grid.ydelta));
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

// The program's lines for a fault of a file met by the library, other than a missing file
// and a bad data row (whose lines name the handle).
std::vector<std::string> stop_lines(const r2c::error& e) {
  using kind = r2c::error::kind;
  const std::string& name = e.file();
  // A header or frame line that cannot be taken: what the keyword parser says, then where.
  const auto parse_error = [&](std::vector<std::string> said, const char* stop) {
    said.push_back("ERROR parsing " + name);
    said.push_back("   in line: " + std::string(trim_right(e.line())));
    said.push_back(free_line("FILE=", name));
    said.emplace_back(stop);
    return said;
  };
  switch (e.code()) {
    case kind::not_found:
    case kind::cannot_open:
      return {"Problems opening file", first_chars(name, 72), " Stopped in read_r2c @ 89"};
    case kind::header_ends:
      return {"ERROR: Premature EndOfFile encountered", free_line("FILE=", name), " Stopped in read_r2c @115"};
    case kind::missing_value:
      return parse_error({}, " Stopped in read_r2c @ 137");
    case kind::wrong_file_type:
      return parse_error({"ERROR in file: ", free_line("Expected: r2c Found: ", e.text())},
                         " Stopped in read_r2c @ 137");
    case kind::bad_file_format:
      return parse_error({" Stopped: invalid file format"}, " Stopped in read_r2c @ 137");
    case kind::bad_attribute_number:
      return parse_error({"Read '" + e.text() + "' but expected a number"}, " Stopped in read_r2c @ 137");
    case kind::bad_number:
      return {"ERROR: '" + e.text() + "' is not " + (e.whole_number() ? "an integer" : "a real number"),
              "   in line: " + e.line(), "FILE=" + name, "Program aborted: bad value in input file"};
    case kind::bad_frame_line:
      return parse_error({}, " Stopped in read_r2c @ 208");
    case kind::count_failed:
      return {"ERROR: Premature EndOfFile encountered",
              free_line("FILE=", name),
              free_line("frame count =", e.frames_counted()),
              "last line read:",
              std::string(trim_right(e.line())),
              " Stopped in read_r2c @ 186"};
    case kind::grid_beyond_file:
      return {free_line("ERROR:", name, "declares a grid of", e.rows(), "rows x", e.cols(), "columns,"),
              free_line("more values than its", e.file_size(), "characters can hold"),
              " Stopped in read_r2c: grid larger than its file"};
    case kind::no_memory:
      return {"Error with allocation of inarray in read_r2c"};
    case kind::bad_row:
      break;
  }
  return {e.what()};
}

// A fault of the file, told in the program's own lines: written and the run stopped, or
// thrown to a tool that follows the program's reading.
[[noreturn]] void fault(Run& run, const R2cReaderState& state, const r2c::error& e, std::vector<std::string> lines) {
  if (!state.stop_run_on_error) throw input_fault(e, std::move(lines));
  fatal(run.console, lines);
}

// The one read of a file without frame lines, at hour 1: the file stands at its end, so
// its first row is not there; a grid without rows reads as a frame of nothing.
r2c::Frame read_without_frame_lines(const R2cUnit& unit, const std::string& name) {
  if (unit.ycount > 0) {
    r2c::error::Fields fields;
    fields.code = r2c::error::kind::bad_row;
    fields.file = name;
    fields.frame = 1;
    fields.row = 1;
    fields.value = 1;
    throw r2c::error(std::move(fields));
  }
  r2c::Frame frame;
  frame.number = 1;
  frame.cols = unit.xcount;
  return frame;
}

}  // namespace

void open_r2c_input(Run& run, R2cReaderState& state, std::int32_t unit_no, std::int32_t fln_no) {
  check_unit(run, unit_no);
  Console& console = run.console;
  const std::string& name = run.fln[fln_no];
  R2cUnit& unit = state.units[static_cast<std::size_t>(unit_no)];

  if (!file_exists(name)) {
    r2c::error::Fields missing;
    missing.file = name;
    fault(run, state, r2c::error(std::move(missing)), not_found_lines(name, fln_no, unit_no));
  }
  unit.file.reset();  // the file is reopened: what was read ahead is void
  unit.open = false;

  // The note that the file is open comes before whatever its header says.
  bool said_open = false;
  const auto say_open = [&] {
    if (said_open) return;
    said_open = true;
    if (run.debug_level > 0) console.line(free_line("Opened unit", unit_no, " filename  ", first_chars(name, 40)));
  };
  r2c::ReadOptions options;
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
    r2c::Reader& file = unit.file.emplace(r2c::Reader::open(native_path(name), options));
    say_open();
    // An empty file holds nothing to the library; to the program it ends where its header
    // should begin.
    std::error_code size_error;
    if (std::filesystem::file_size(native_path(name), size_error) == 0 && !size_error) {
      r2c::error::Fields fields;
      fields.code = r2c::error::kind::header_ends;
      fields.file = name;
      fields.line_number = 1;
      throw r2c::error(std::move(fields));
    }
    const r2c::Header& header = file.header();
    unit.grid_differs = check_grid(run, header, name);

    // The frame numbered 1 fixes the time reference of every file.
    unit.frames_counted = file.frame_count();
    if (const auto one = file.numbered_one()) {
      state.ref_day = julian_day(one->stamp.year, one->stamp.month, one->stamp.day);
      state.ref_hour = one->stamp.hour;
    }
    unit.frames_read = 0;

    // Without frame lines the first frame's stamp is all zeros.
    const auto first = file.upcoming();
    unit.waiting_stamp = first ? first->stamp : FrameStamp{};
    unit.first_frame_hour = hour_number(unit.waiting_stamp, state.ref_day, state.ref_hour);
    if (unit.first_frame_hour != 1) first_frame_warning(console, name, unit.first_frame_hour);
    unit.frameHour = 1;  // the first frame of a file is always read at hour 1
    unit.waiting_found_at = 0;

    // Each file's frames are read with its own grid.
    unit.xcount = header.cols();
    unit.ycount = header.rows();
    file.prepare();
    unit.open = true;
  } catch (const r2c::error& e) {
    if (e.code() != r2c::error::kind::not_found && e.code() != r2c::error::kind::cannot_open) say_open();
    fault(run, state, e,
          e.code() == r2c::error::kind::not_found ? not_found_lines(name, fln_no, unit_no) : stop_lines(e));
  }
}

FrameRead read_frame(Run& run, R2cReaderState& state, std::int32_t unit_no, std::int32_t fln_no, std::int32_t hour) {
  check_unit(run, unit_no);
  R2cUnit& unit = state.units[static_cast<std::size_t>(unit_no)];
  if (hour != unit.frameHour) return {};  // no frame of this file is due at this hour
  if (!unit.is_open()) return {};         // the file ended before
  Console& console = run.console;
  const std::string& name = run.fln[fln_no];
  r2c::Reader& file = *unit.file;

  FrameRead read;
  std::optional<r2c::FrameLine> next;
  try {
    if (unit.frames_counted > 0) {
      read = file.next();
      next = file.upcoming();
    } else {
      read = read_without_frame_lines(unit, name);
    }
  } catch (const r2c::error& e) {
    unit.open = false;
    fault(run, state, e,
          e.code() == r2c::error::kind::bad_row ? bad_row_lines(unit, unit_no, name, e.row()) : stop_lines(e));
  }
  ++unit.frames_read;
  if (!next) {
    unit.open = false;
    const std::string closed = free_line("read_r2c: Closed unit ", unit_no, " Filename=  ", first_chars(name, 40));
    if (run.debug_log.is_open()) run.debug_log.line(closed);
    console.line(closed);
    return read;
  }
  unit.waiting_stamp = next->stamp;
  unit.frameHour = hour_number(next->stamp, state.ref_day, state.ref_hour);
  unit.waiting_found_at = hour;
  return read;
}

}  // namespace vrenk
