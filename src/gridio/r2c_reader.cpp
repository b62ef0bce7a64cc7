#include "gridio/r2c_reader.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/free_line.hpp"
#include "common/text.hpp"
#include "event/keyword_line.hpp"
#include "gridio/frame_line_scan.hpp"
#include "gridio/r2c_header_parser.hpp"
#include "gridio/r2c_reader_rows.hpp"
#include "gridio/time_stamp.hpp"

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

// A wrong count in a small file must not take the machine's memory. Each value of a frame
// takes at least one character, so a grid with more values than its file has characters
// cannot be read from it; when it is also larger than the run's grid (whose buffer exists
// anyway) and small enough to be allocated, the run stops here instead of filling gigabytes
// of buffer with zeros only to find the data missing. A grid beyond the machine's memory
// gets the allocation message.
void refuse_grid_beyond_file(Run& run, const R2cUnit& unit, const std::string& name, const std::string& path) {
  if (unit.ycount <= run.iyr && unit.xcount <= run.ixr) return;
  const std::uint64_t values = static_cast<std::uint64_t>(unit.ycount) * static_cast<std::uint64_t>(unit.xcount);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || values <= size || !GridArray::fits_in_memory(values * sizeof(float))) return;
  fatal(run.console, {free_line("ERROR:", name, "declares a grid of", unit.ycount, "rows x", unit.xcount, "columns,"),
                      free_line("more values than its", size, "characters can hold"),
                      " Stopped in read_r2c: grid larger than its file"});
}

void check_unit(Run& run, std::int32_t unit) {
  if (unit < 1 || unit > R2cReaderState::max_unit)
    fatal(run.console, {free_line("read_r2c: unit number", unit, "is outside 1 to", R2cReaderState::max_unit),
                        "Program aborted in read_r2c"});
}

bool differs(float a, float b) { return std::fabs(a - b) > 0.001f; }

// The header's grid against the run's grid; only warnings, the run goes on.
void check_grid(Run& run, const R2cHeader& header, const std::string& name) {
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
  if (!mismatch) return;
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
}

[[noreturn]] void frame_parse_error(Console& console, const std::string& name, std::string_view line) {
  const std::string file = free_line("FILE=", name);
  fatal(console,
        {"ERROR parsing " + name, "   in line: " + std::string(trim_right(line)), file, " Stopped in read_r2c @ 208"});
}

void read_header(Run& run, R2cReaderState& state, std::int32_t unit_no, std::int32_t fln_no) {
  Console& console = run.console;
  const std::string& name = run.fln[fln_no];
  R2cUnit& unit = state.units[static_cast<std::size_t>(unit_no)];
  FrameHeader& frame = state.frame_header;

  if (!file_exists(name))
    fatal(console, {"Attempting to open file name ", first_chars(name, 72), free_line("Fln number  ", fln_no),
                    free_line("Unit number ", unit_no), "but it is not found (in this location)",
                    "Program aborted in read_r2c @ 95"});
  if (!unit.file) unit.file = std::make_unique<LineReader>();
  if (unit.ahead) unit.ahead->stop();  // the file is reopened: what was read ahead is void
  LineReader& file = *unit.file;
  const std::string path = native_path(name);
  std::error_code ignored;
  int error_code = 0;
  // Only a regular file has an end: the frame count scan would never finish on a pipe or
  // a device such as /dev/urandom, and a directory cannot be read at all.
  if (!std::filesystem::is_regular_file(path, ignored) || !file.open(path, error_code))
    fatal(console, {"Problems opening file", first_chars(name, 72), " Stopped in read_r2c @ 89"});
  if (run.debug_level > 0) console.line(free_line("Opened unit", unit_no, " filename  ", first_chars(name, 40)));

  R2cHeader& header = state.r2c_header;
  header = R2cHeader{};
  std::string& line = state.line;
  KeywordLine& keyword_line = state.keyword_line;
  std::string_view raw;

  // Header section: up to ":endHeader", or up to the first line that is neither blank,
  // a comment nor a keyword line. A file without ":endHeader" runs into its first frame,
  // whose ":Frame" line is then a keyword line of this section: it is remembered, since
  // the file's first frame is the first frame line wherever it stands.
  std::optional<std::uint64_t> frame_in_header;
  for (;;) {
    if (!file.next(raw))
      fatal(console, {"ERROR: Premature EndOfFile encountered", free_line("FILE=", name), " Stopped in read_r2c @115"});
    line.assign(raw.substr(0, line_capacity));
    if (parse_keyword_line(line, keyword_line)) {
      if (keyword_line.keyword == ":endheader") break;
      if (keyword_line.keyword == ":frame" && !frame_in_header) frame_in_header = file.line_offset();
      if (!parse_header_keyword(keyword_line, header, ValueSource{console, name, line}))
        fatal(console, {"ERROR parsing " + name, "   in line: " + std::string(trim_right(line)),
                        free_line("FILE=", name), " Stopped in read_r2c @ 137"});
    }
    if (!line.empty() && line[0] != '#' && line[0] != ':') break;
  }

  R2cGeometry& geometry = run.geometry;
  geometry.xcount_temp = header.xcount;
  geometry.ycount_temp = header.ycount;
  geometry.xdelta_temp = header.xdelta;
  geometry.ydelta_temp = header.ydelta;
  geometry.xorigin_temp = header.xorigin;
  geometry.yorigin_temp = header.yorigin;
  check_grid(run, header, name);

  // Frame count scan: every ":Frame" line; the one numbered 1 fixes the time reference.
  // Only lines that begin with ':' are split, so data rows pass at memory speed.
  std::uint64_t first_frame = 0;
  const auto take_colon_line = [&](std::string_view text, std::uint64_t offset) {
    line.assign(text.substr(0, line_capacity));
    if (!parse_keyword_line(line, keyword_line) || keyword_line.keyword != ":frame") return;
    if (!parse_frame_line(keyword_line.value, frame, ValueSource{console, name, line}))
      frame_parse_error(console, name, line);
    if (header.frame_count == 0) first_frame = offset;
    if (frame.frame_number == 1) {
      state.ref_day = julian_day(frame.year, frame.month, frame.day);
      state.ref_hour = frame.hour;
    }
    ++header.frame_count;
  };
  // Scans from the reader's position to `stop` (a line beginning there or later is not
  // taken: it is returned) or to the end of the file.
  const auto scan_to = [&](std::optional<std::uint64_t> stop) -> std::optional<std::uint64_t> {
    while (file.next_colon_line(raw)) {
      if (stop && file.line_offset() >= *stop) return file.line_offset();
      take_colon_line(raw, file.line_offset());
    }
    return std::nullopt;
  };
  try {
    FrameLineScan second_half;
    const std::uint64_t start = file.position();
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(path, size_error);
    const bool split = state.read_ahead && !size_error && size > start && size - start >= state.split_scan_bytes;
    const std::uint64_t middle = start + (split ? (size - start) / 2 : 0);
    if (split && middle > 0 && second_half.start(path, middle)) {
      const std::optional<std::uint64_t> stopped_at = scan_to(middle);
      const FrameLinesFound& found = second_half.finish();
      if (!found.usable) {  // the second half is scanned here after all
        if (stopped_at) {
          file.seek(*stopped_at);
          scan_to(std::nullopt);
        }
      } else if (stopped_at) {
        for (const FrameLinesFound::Line& l : found.lines) take_colon_line(found.text(l), l.offset);
        if (!found.last_line.empty()) {
          line = found.last_line;
          parse_keyword_line(line, keyword_line);
        }
        if (found.read_failed) throw file_error(path, "read failed in the frame count scan");
        // The rest of the file is the run's to scan, or the file stands at its end as after
        // one pass (a file without frames is read on from there).
        file.seek(found.resume_at ? *found.resume_at : size);
        if (found.resume_at) scan_to(std::nullopt);
      }
    } else {
      scan_to(std::nullopt);
    }
  } catch (const file_error&) {
    fatal(console, {"ERROR: Premature EndOfFile encountered", free_line("FILE=", name),
                    free_line("frame count =", header.frame_count), "last line read:", trim_right(line),
                    " Stopped in read_r2c @ 186"});
  }

  // Back to the first frame line; without frames the file stays at its end.
  unit.frames_counted = header.frame_count;
  unit.frames_read = 0;
  if (header.frame_count > 0) {
    file.seek(frame_in_header ? *frame_in_header : first_frame);
    if (!file.next(raw)) frame_parse_error(console, name, line);
    line.assign(raw.substr(0, line_capacity));
    parse_keyword_line(line, keyword_line);
    if (!parse_frame_line(keyword_line.value, frame, ValueSource{console, name, line}))
      frame_parse_error(console, name, line);
  }

  const std::int64_t first_hour = hour_number(frame, state.ref_day, state.ref_hour);
  run.nextframe = FrameStamp{frame.year, frame.month, frame.day, frame.hour};
  if (first_hour != 1) {
    console.line(free_line("finished reading 1st frame header in ", first_chars(name, 30)));
    console.line(free_line("frameHour=", first_hour));
    console.line("WARNING:");
    console.line("first frame not labeled as frame # 1");
    console.line(free_line("in file ", first_chars(name, 50)));
    console.empty();
  }
  unit.frameHour = 1;  // the first frame of a file is always read at hour 1
  unit.waiting_stamp = run.nextframe;
  unit.waiting_found_at = 0;

  // Each file's frames are read with its own grid.
  unit.xcount = std::max(header.xcount, 0);
  unit.ycount = std::max(header.ycount, 0);
  refuse_grid_beyond_file(run, unit, name, path);
  ensure_frame_buffer(run, unit.ycount, unit.xcount);
  geometry.xcount_temp = unit.xcount;
  geometry.ycount_temp = unit.ycount;
  unit.holds_ahead = false;
  if (state.read_ahead && header.frame_count > 0) {
    if (!unit.ahead) unit.ahead = std::make_unique<FramePrefetcher>();
    // When it cannot, the frames are read when they are due, into the unit's own buffer.
    if (unit.ahead->start(file, unit.ycount, unit.xcount, unit.read_ahead_bytes)) return;
  }
  try {
    unit.frame.create(unit.ycount, unit.xcount);
  } catch (const std::bad_alloc&) {
    fatal(console, {"Error with allocation of inarray in read_r2c"});
  }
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

[[noreturn]] void bad_row_stop(Console& console, const R2cUnit& unit, std::int32_t unit_no, const std::string& name,
                               std::int32_t row) {
  fatal(console, {free_line(" frameHour", unit.frameHour), " last data read:",
                  free_line(" row   = ", row, " column= ", unit.xcount + 1), free_line(" unit number ", unit_no),
                  free_line(" file name   ", first_chars(name, 40)), "", " program aborted - read_r2c @ 364"});
}

void close_at_end(Run& run, R2cUnit& unit, std::int32_t unit_no, const std::string& name) {
  if (unit.ahead) unit.ahead->stop();
  unit.file->close();
  const std::string closed = free_line("read_r2c: Closed unit ", unit_no, " Filename=  ", first_chars(name, 40));
  if (run.debug_log.is_open()) run.debug_log.line(closed);
  run.console.line(closed);
}

// The frame read ahead for this file: its errors surface now, at the hour that takes it.
// Returns false when the file ended after it.
bool take_frame_read_ahead(Run& run, R2cReaderState& state, R2cUnit& unit, std::int32_t unit_no,
                           const std::string& name) {
  FrameAhead& frame = unit.ahead->front();
  unit.holds_ahead = true;
  if (frame.error) std::rethrow_exception(frame.error);
  if (frame.bad_row != 0) bad_row_stop(run.console, unit, unit_no, name, frame.bad_row);
  if (!frame.next_found) return false;
  state.line = frame.next_line;
  split_line(state.line, state.keyword_line.keyword, state.keyword_line.value);
  return true;
}

}  // namespace

FrameRead read_frame(Run& run, R2cReaderState& state, std::int32_t unit_no, std::int32_t fln_no, std::int32_t hour) {
  check_unit(run, unit_no);
  R2cUnit& unit = state.units[static_cast<std::size_t>(unit_no)];
  if (hour != unit.frameHour) return {};               // no frame of this file is due at this hour
  if (!unit.file || !unit.file->is_open()) return {};  // the file ended before
  LineReader& file = *unit.file;
  Console& console = run.console;
  const std::string& name = run.fln[fln_no];
  state.frame_header.reset_time();

  // The frame handed out by the last call is done with.
  if (unit.holds_ahead) unit.ahead->pop();
  unit.holds_ahead = false;

  FrameRead read;
  read.stamp = unit.waiting_stamp;
  std::string& line = state.line;
  std::string& keyword = state.keyword_line.keyword;  // reused: nothing is allocated per frame
  std::string& value = state.keyword_line.value;
  bool next_found = true;
  if (unit.ahead && unit.ahead->running()) {
    next_found = take_frame_read_ahead(run, state, unit, unit_no, name);
    read.values = &unit.ahead->front().values;
  } else {
    if (const std::int32_t row = read_frame_rows(file, unit.frame, unit.ycount, unit.xcount); row != 0)
      bad_row_stop(console, unit, unit_no, name, row);
    read.values = &unit.frame;
    next_found = next_frame_line(file, line, keyword, value);
  }
  ++unit.frames_read;
  if (!next_found) {
    close_at_end(run, unit, unit_no, name);
    return read;
  }
  FrameHeader& frame = state.frame_header;
  if (!parse_frame_line(value, frame, ValueSource{console, name, line})) frame_parse_error(console, name, line);
  unit.waiting_stamp = FrameStamp{frame.year, frame.month, frame.day, frame.hour};
  unit.frameHour = hour_number(frame, state.ref_day, state.ref_hour);
  unit.waiting_found_at = hour;
  return read;
}

void read_r2c(Run& run, R2cReaderState& state, std::int32_t unit, std::int32_t fln_no, char mode, std::int32_t hour,
              bool& found) {
  check_unit(run, unit);
  state.frame_header.reset_time();
  if (mode == '1') {
    read_header(run, state, unit, fln_no);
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
  if (record.file->is_open()) run.nextframe = record.waiting_stamp;
}

}  // namespace vrenk
