/*
 * Turns the project library's input notices and errors into the program's console and debug-log
 * lines. write_input_notice maps each notice kind to its lines. input_stop_lines handles not_found
 * and bad_row itself, because they need the input's slot and handle or the frame's column count,
 * and it passes every other kind to stop_lines. stop_on_input_error writes the chosen lines
 * through fatal. unit_of and slot_of map the hourly role to 295 and 65, and any other role to 298
 * and 68.
 */
#include "gridio/input_lines.hpp"

#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "common/free_line.hpp"
#include "common/text.hpp"

namespace vrenk {

namespace {

using project::InputNotice;
using project::InputRole;

void grid_lines(Console& console, const project::GridComparison& grid, const std::string& name) {
  // The i-th name goes with the i-th flag of grid.differs, and only the flagged differences are
  // printed.
  static constexpr const char* differences[] = {"xorigin_temp.ne.xorigin", "yorigin_temp.ne.yorigin",
                                                "xdelta_temp.ne.xdelta",   "ydelta_temp.ne.ydelta",
                                                "xcount_temp.ne.xcount",   "ycount_temp.ne.ycount"};
  for (std::size_t i = 0; i < grid.differs.size(); ++i)
    if (grid.differs[i]) console.line(differences[i]);
  console.line("WARNING");
  console.line(free_line("Mismatch between ", first_chars(name, 60)));
  console.line("    and SHD files");
  console.line("Check files for origins, deltas and counts");
  console.line("Could be due to # significant digits in header");
  console.line("   file      shd file");
  // The file's values and the pdl values are paired by index, the file's first, and the counts
  // follow in the same way.
  for (std::size_t i = 0; i < grid.file.size(); ++i) console.line(free_line(grid.file[i], grid.pdl[i]));
  for (std::size_t i = 0; i < grid.file_counts.size(); ++i)
    console.line(free_line(grid.file_counts[i], grid.pdl_counts[i]));
  console.line("Possible problem: pdl file does not match grid");
  console.line("No problem if intended - eg for Grib2 files");
}

void first_frame_lines(Console& console, const std::string& name, std::int64_t first_hour) {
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

// The column is reported one past the frame's last column; 100 columns gives "column= 101".
std::vector<std::string> bad_row_lines(const project::input_error& e, std::int32_t cols) {
  return {free_line(" frameHour", e.due_hour()),
          " last data read:",
          free_line(" row   = ", e.row(), " column= ", cols + 1),
          free_line(" unit number ", unit_of(e.role())),
          free_line(" file name   ", first_chars(e.file(), 40)),
          "",
          " program aborted - read_r2c @ 364"};
}

// The program's lines for the other faults of a file, which do not name its handle.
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
    // whole_number picks the wording, and here the line is shown untrimmed, unlike in parse_error.
    case kind::bad_number:
      return {"ERROR: '" + e.text() + "' is not " + (e.whole_number() ? "an integer" : "a real number"),
              "   in line: " + e.line(), "FILE=" + name, "Program aborted: bad value in input file"};
    case kind::bad_frame_line:
      return parse_error({}, " Stopped in read_r2c @ 208");
    // frames_counted shows how many frames the scan counted before the file ended.
    case kind::count_failed:
      return {"ERROR: Premature EndOfFile encountered",
              free_line("FILE=", name),
              free_line("frame count =", e.frames_counted()),
              "last line read:",
              std::string(trim_right(e.line())),
              " Stopped in read_r2c @ 186"};
    // The declared rows and columns are set against the file's size in characters.
    case kind::grid_beyond_file:
      return {free_line("ERROR:", name, "declares a grid of", e.rows(), "rows x", e.cols(), "columns,"),
              free_line("more values than its", e.file_size(), "characters can hold"),
              " Stopped in read_r2c: grid larger than its file"};
    case kind::no_memory:
      return {"Error with allocation of inarray in read_r2c"};
    // bad_row needs the column count, which only input_stop_lines has, so here it falls back to
    // the exception's text.
    case kind::bad_row:
      break;
  }
  return {e.what()};
}

}  // namespace

// Any role other than hourly gets the daily handle and slot.
std::int32_t unit_of(InputRole role) { return role == InputRole::hourly ? kHourlyUnit : kDailyUnit; }
std::int32_t slot_of(InputRole role) { return role == InputRole::hourly ? kHourlySlot : kDailySlot; }

void write_input_notice(Run& run, const InputNotice& notice) {
  Console& console = run.console;
  const std::string& name = notice.file->name;
  switch (notice.code) {
    case InputNotice::kind::opened:
      // The "Opened" line is written only with a debug level above 0.
      if (run.debug_level > 0)
        console.line(free_line("Opened unit", unit_of(notice.role), " filename  ", first_chars(name, 40)));
      return;
    case InputNotice::kind::header_warning:
      console.line(notice.text);
      return;
    case InputNotice::kind::grid_differs:
      grid_lines(console, notice.grid, name);
      return;
    case InputNotice::kind::first_frame_off:
      first_frame_lines(console, name, notice.hour);
      return;
    case InputNotice::kind::header_read:
      console.line(free_line("Finished reading the header in ", first_chars(name, 40)));
      return;
    case InputNotice::kind::ended: {
      const std::string closed =
          free_line("read_r2c: Closed unit ", unit_of(notice.role), " Filename=  ", first_chars(name, 40));
      // The closing line goes to the debug log only when it is open, and to the console in every
      // case.
      if (run.debug_log.is_open()) run.debug_log.line(closed);
      console.line(closed);
      return;
    }
  }
}

std::vector<std::string> input_stop_lines(const project::input_error& fault, std::int32_t cols) {
  switch (fault.code()) {
    case r2c::error::kind::not_found:
      // A missing input is named by its file-name slot and handle, which stop_lines does not have.
      return not_found_lines(fault.file(), slot_of(fault.role()), unit_of(fault.role()));
    case r2c::error::kind::bad_row:
      return bad_row_lines(fault, cols);
    default:
      return stop_lines(fault);
  }
}

void stop_on_input_error(Run& run, const project::input_error& fault, std::int32_t cols) {
  fatal(run.console, input_stop_lines(fault, cols));
}

}  // namespace vrenk
