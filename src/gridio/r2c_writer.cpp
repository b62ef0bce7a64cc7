#include "gridio/r2c_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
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

// The name under which an output is written until it is complete: the name followed by
// ".partial", in the same directory. A name that exists but is no regular file (a device,
// a directory) is opened as it is, and so is a name without a file part.
std::string partial_path_for(const std::string& path) {
  if (path.empty() || path.back() == '/') return {};
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return {};
  return path + ".partial";
}

// Closes a complete output and gives it its name; write and rename errors throw.
void finish(R2cOutput& output) {
  if (!output.file.is_open()) return;
  output.file.close();
  if (output.partial_path.empty()) return;
  if (std::rename(output.partial_path.c_str(), output.final_path.c_str()) != 0)
    throw file_error(output.final_path,
                     free_line("cannot be renamed from", output.partial_path, "-", std::strerror(errno)));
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
  R2cOutput& output = state.files[unit];
  // A file still open under this handle is complete: it is closed and renamed first; its
  // write errors stop the run.
  finish(output);
  output.final_path = native_path(name);
  output.partial_path = partial_path_for(output.final_path);
  output.overflow = FieldOverflow{};
  OutputFile& file = output.file;
  int ios = 0;
  if (!file.open(output.partial_path.empty() ? output.final_path : output.partial_path, ios)) {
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
void write_frame_line(OutputFile& file, std::int32_t frame_no, const FrameStamp& stamp) {
  char* const start = file.reserve(80);
  char* p = start;
  std::memcpy(p, ":Frame", 6);
  p = put_int(p + 6, frame_no, 10);
  p = put_int(p, frame_no, 10);
  std::memcpy(p, "   \"", 4);
  p = put_int(p + 4, stamp.year, 4);
  *p++ = '/';
  p = put_int(p, stamp.month, stamp.month < 10 ? 1 : 2);
  *p++ = '/';
  p = put_int(p, stamp.day, stamp.day < 10 ? 1 : 2);
  *p++ = ' ';
  p = put_int(p, stamp.hour, 2);
  std::memcpy(p, ":00:00.000\"\n", 12);
  p += 12;
  file.commit(static_cast<std::size_t>(p - start));
}

void note_row_overflow(FieldOverflow& overflow, const RowOverflow& row_overflow, std::int32_t number,
                       std::int32_t row) {
  if (row_overflow.count == 0) return;
  if (overflow.count == 0) {
    overflow.frame = number;
    overflow.row = row;
    overflow.column = static_cast<std::int64_t>(row_overflow.first);
  }
  overflow.count += static_cast<std::int64_t>(row_overflow.count);
}

// The rows of a large frame, a buffer at a time, each buffer's rows in two halves on two
// threads. A row goes where one thread would have put it and the buffer is written out
// before the same row, since the buffer is written out exactly when the room reserved for
// the next row (`room`) exceeds what is left; only the time differs.
void write_rows_in_blocks(R2cWriterState& state, const FrameValues& frame, R2cOutput& output, std::int32_t number,
                          const ValueLayout& layout, std::size_t count, std::size_t room) {
  OutputFile& file = output.file;
  const std::size_t length = row_text_length(layout, count);
  std::int32_t row = 1;
  while (row <= frame.rows) {
    char* const out = file.reserve(room);
    const std::size_t left = file.room_left();
    std::int32_t rows = 0;
    std::size_t used = 0;
    while (row + rows <= frame.rows && room <= left - used) {
      used += length;
      ++rows;
    }
    if (state.row_overflow.size() < static_cast<std::size_t>(rows))
      state.row_overflow.resize(static_cast<std::size_t>(rows));
    RowBlock block{&frame.values, row, rows, count, layout, out, length, state.row_overflow.data()};
    if (used >= state.parallel_block_bytes && rows > 1) {
      RowBlock second = block;
      block.rows = rows / 2;
      second.first = row + block.rows;
      second.rows = rows - block.rows;
      second.out = out + static_cast<std::size_t>(block.rows) * length;
      second.overflow = block.overflow + block.rows;
      state.row_helper->post(second);
      format_block(block);
      state.row_helper->wait();
    } else {
      format_block(block);
    }
    file.commit(used);
    for (std::int32_t k = 0; k < rows; ++k)
      note_row_overflow(output.overflow, state.row_overflow[static_cast<std::size_t>(k)], number, row + k);
    row += rows;
  }
}

// The data rows of frame (or class) `number`; fields that do not fit are counted.
void write_rows(R2cWriterState& state, const FrameValues& frame, R2cOutput& output, std::int32_t number,
                std::int32_t format_no) {
  const std::int32_t rows = frame.rows;
  const std::int32_t cols = frame.cols;
  if (rows < 1) return;
  const auto count = static_cast<std::size_t>(cols > 0 ? cols : 0);
  const ValueLayout layout = value_layout(format_no);
  const std::size_t room = row_text_size(layout, count);
  if (state.parallel_rows && room * static_cast<std::size_t>(rows) >= 2 * state.parallel_block_bytes) {
    if (!state.row_helper) state.row_helper = std::make_unique<RowFormatHelper>();
    if (state.row_helper->start()) {
      write_rows_in_blocks(state, frame, output, number, layout, count, room);
      return;
    }
    state.parallel_rows = false;  // no thread to be had: one thread formats from here on
  }
  OutputFile& file = output.file;
  for (std::int32_t row = 1; row <= rows; ++row) {
    char* out = file.reserve(room);
    const float* values = count > 0 ? frame.values.row(row) : nullptr;
    RowOverflow row_overflow;
    file.commit(format_row(values, count, layout, out, row_overflow));
    note_row_overflow(output.overflow, row_overflow, number, row);
  }
}

// Appends frame or class `frame_no`/`class_no` of an open file, and closes the file after
// its last announced frame or class.
void append(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
            std::int32_t no_classes, std::int32_t frame_no, std::int32_t class_no, std::int32_t format_no,
            const FrameStamp& stamp, const FrameValues& frame) {
  const auto found = state.files.find(unit);
  if (found == state.files.end() || !found->second.is_open())
    programming_error(run.console, free_line("write_r2c called for unit", unit, "which is not open"));
  R2cOutput& output = found->second;
  OutputFile& file = output.file;
  const bool has_rows = (frame_no > 0 || class_no > 0) && frame.rows > 0;
  if (has_rows && (frame.values.rows() < frame.rows || frame.values.cols() < std::max(frame.cols, 0)))
    programming_error(run.console, free_line("outarray holds", frame.values.rows(), "rows of", frame.values.cols(),
                                             "values, fewer than ycount_temp =", frame.rows,
                                             "rows of xcount_temp =", frame.cols, "values"));
  if (frame_no > 0 && class_no == 0 && no_frames > 1) write_frame_line(file, frame_no, stamp);
  if (has_rows) write_rows(state, frame, output, frame_no > 0 ? frame_no : class_no, format_no);
  if (frame_no > 0 && class_no == 0) file.line(":EndFrame");
  if (frame_no >= no_frames && class_no >= no_classes) {
    finish(output);
    const bool by_class = no_frames < 1;
    const std::string closed = free_line("Closed unit ", unit, " Filename=  ", first_chars(run.fln[fln_no], 72), "fr #",
                                         by_class ? class_no : frame_no, by_class ? no_classes : no_frames);
    run.debug_log.line(closed);
    run.console.line(closed);
  }
}

void check_counts(Run& run, std::int32_t no_frames, std::int32_t no_classes) {
  if (no_frames > 1 && no_classes > 1)
    fatal(run.console, {"Programming error", "no_frames > 1  and  no_classes > 1", "This is not allowed", "",
                        "Program aborted due to programming error"});
}

}  // namespace

void write_r2c(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
               std::int32_t no_classes, std::int32_t frame_no, std::int32_t class_no, std::int32_t format_no) {
  check_counts(run, no_frames, no_classes);
  if (frame_no == 0 && class_no == 0) {
    open_output(run, state, unit, fln_no, no_classes);
    return;
  }
  const ClockValues& clock = run.clock;
  append(run, state, unit, fln_no, no_frames, no_classes, frame_no, class_no, format_no,
         FrameStamp{clock.clock_year, clock.clock_month, clock.clock_day, clock.clock_hour},
         FrameValues{run.outarray, run.geometry.ycount_temp, run.geometry.xcount_temp});
}

void write_frame(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
                 std::int32_t frame_no, const FrameStamp& stamp, const FrameValues& frame, std::int32_t format_no) {
  check_counts(run, no_frames, 0);
  append(run, state, unit, fln_no, no_frames, 0, frame_no, 0, format_no, stamp, frame);
}

void R2cWriterState::close_all() {
  std::optional<file_error> first;
  for (auto& [unit, output] : files) {
    try {
      finish(output);
    } catch (const file_error& e) {
      if (!first) first = e;
    }
  }
  if (first) throw *first;
}

void R2cWriterState::flush_quietly() noexcept {
  for (auto& [unit, output] : files) output.file.flush_quietly();
}

}  // namespace vrenk
