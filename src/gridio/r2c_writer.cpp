#include "gridio/r2c_writer.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/free_line.hpp"
#include "common/number_format.hpp"
#include "common/text.hpp"
#include "gridio/r2c_writer_header.hpp"
#include "gridio/r2c_writer_values.hpp"

namespace vrenk {

namespace {

[[noreturn]] void programming_error(Console& console, std::string_view what) {
  fatal(console, {"Programming error", what, "", "Program aborted due to programming error"});
}

std::tm creation_time(const R2cWriterState& state) {
  if (state.fixed_creation_time) return *state.fixed_creation_time;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void open_output(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_classes) {
  // Checked before the file is created, so that a stop leaves no empty output behind.
  const HeaderComments& c = run.comments;
  if (c.hdrcomment_count > 0 && (static_cast<std::size_t>(c.hdrcomment_count) > c.hdrcomments.size() ||
                                 static_cast<std::size_t>(c.hdrcomment_count) > c.hdrcomment_values.size()))
    programming_error(run.console,
                      free_line("hdrcomment_count is", c.hdrcomment_count, "but only", c.hdrcomments.size(),
                                "comments and", c.hdrcomment_values.size(), "values exist"));
  const std::string& name = run.fln[fln_no];
  OutputFile& file = state.files[unit];
  int ios = 0;
  // A file still open under this handle is closed first; its write errors stop the run.
  if (!file.open(native_path(name), ios)) {
    const std::string unable = free_line("Unable to open file ", first_chars(name, 40));
    const std::string on_unit = free_line("On unit ", unit);
    const std::string status = free_line("ios = ", ios);
    fatal(run.console, {"", unable, on_unit, status, "Possible cause(s):", "file in use by another application",
                        "or target directory does not exist", "or New event files req`d for the new",
                        "wind and temp. difference files", "in write_r2c @ L83"});
  }
  if (run.debug_level > 0) {
    run.console.empty();
    run.console.line(free_line("In write_r2c opened unit=", unit));
    run.console.line(free_line(" filename=", first_chars(name, 50)));
  }
  write_r2c_header(run, file, no_classes, creation_time(state));
}

// An integer right-aligned in `width` columns, a field of '*' when it does not fit.
char* put_int(char* p, std::int64_t value, int width) {
  format_int(p, value, width);
  return p + width;
}

// :Frame, the frame number twice, and the stamp "year/month/day hour:00:00.000".
void write_frame_line(OutputFile& file, std::int32_t frame_no, const ClockValues& clock) {
  char* const start = file.reserve(80);
  char* p = start;
  std::memcpy(p, ":Frame", 6);
  p = put_int(p + 6, frame_no, 10);
  p = put_int(p, frame_no, 10);
  std::memcpy(p, "   \"", 4);
  p = put_int(p + 4, clock.clock_year, 4);
  *p++ = '/';
  p = put_int(p, clock.clock_month, clock.clock_month < 10 ? 1 : 2);
  *p++ = '/';
  p = put_int(p, clock.clock_day, clock.clock_day < 10 ? 1 : 2);
  *p++ = ' ';
  p = put_int(p, clock.clock_hour, 2);
  std::memcpy(p, ":00:00.000\"\n", 12);
  p += 12;
  file.commit(static_cast<std::size_t>(p - start));
}

void write_rows(Run& run, OutputFile& file, std::int32_t format_no) {
  const std::int32_t rows = run.geometry.ycount_temp;
  const std::int32_t cols = run.geometry.xcount_temp;
  if (rows < 1) return;
  const auto count = static_cast<std::size_t>(cols > 0 ? cols : 0);
  const ValueLayout layout = value_layout(format_no);
  const std::size_t room = row_text_size(layout, count);
  for (std::int32_t row = 1; row <= rows; ++row) {
    char* out = file.reserve(room);
    const float* values = count > 0 ? run.outarray.row(row) : nullptr;
    file.commit(format_row(values, count, layout, out));
  }
}

}  // namespace

void write_r2c(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
               std::int32_t no_classes, std::int32_t frame_no, std::int32_t class_no, std::int32_t format_no) {
  if (no_frames > 1 && no_classes > 1)
    fatal(run.console, {"Programming error", "no_frames > 1  and  no_classes > 1", "This is not allowed", "",
                        "Program aborted due to programming error"});

  if (frame_no == 0 && class_no == 0) {
    open_output(run, state, unit, fln_no, no_classes);
    return;
  }

  const auto found = state.files.find(unit);
  if (found == state.files.end() || !found->second.is_open())
    programming_error(run.console, free_line("write_r2c called for unit", unit, "which is not open"));
  OutputFile& file = found->second;

  const bool has_rows = (frame_no > 0 || class_no > 0) && run.geometry.ycount_temp > 0;
  if (has_rows &&
      (run.outarray.rows() < run.geometry.ycount_temp || run.outarray.cols() < std::max(run.geometry.xcount_temp, 0)))
    programming_error(run.console, free_line("outarray holds", run.outarray.rows(), "rows of", run.outarray.cols(),
                                             "values, fewer than ycount_temp =", run.geometry.ycount_temp,
                                             "rows of xcount_temp =", run.geometry.xcount_temp, "values"));

  if (frame_no > 0 && class_no == 0 && no_frames > 1) write_frame_line(file, frame_no, run.clock);
  if (has_rows) write_rows(run, file, format_no);
  if (frame_no > 0 && class_no == 0) file.line(":EndFrame");

  if (frame_no >= no_frames && class_no >= no_classes) {
    file.close();
    const bool by_class = no_frames < 1;
    const std::string closed = free_line("Closed unit ", unit, " Filename=  ", first_chars(run.fln[fln_no], 72), "fr #",
                                         by_class ? class_no : frame_no, by_class ? no_classes : no_frames);
    run.debug_log.line(closed);
    run.console.line(closed);
  }
}

void R2cWriterState::close_all() {
  std::optional<file_error> first;
  for (auto& [unit, file] : files) {
    try {
      file.close();
    } catch (const file_error& e) {
      if (!first) first = e;
    }
  }
  if (first) throw *first;
}

void R2cWriterState::flush_quietly() noexcept {
  for (auto& [unit, file] : files) file.flush_quietly();
}

}  // namespace vrenk
