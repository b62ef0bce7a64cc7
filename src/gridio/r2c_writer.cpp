/*
 * Creates r2c output files under handle numbers and appends frames to them through the r2c
 * library's writer, turning creation failures and out-of-order calls into the program's stop
 * messages. `create_r2c_output` first closes any file still open under the handle. It then builds
 * a writer whose frames take the run's grid and the layout chosen by `value_layout`. `write_frame`
 * checks the handle, the frame order and the cell count before each write, records the file's
 * overflow, and closes the file after its last announced frame. `close_all` and `flush_quietly`
 * walk every entry of the state's map, for the normal end and the stop path respectively.
 */
#include "gridio/r2c_writer.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/fatal.hpp"
#include "common/file_paths.hpp"
#include "common/free_line.hpp"
#include "common/text.hpp"

namespace vrenk {

namespace {

// This is for calls made out of order by the program itself, not for faults in the data.
[[noreturn]] void programming_error(Console& console, std::string_view what) {
  fatal(console, {"Programming error", what, "", "Program aborted due to programming error"});
}

}  // namespace

r2c::Layout value_layout(std::int32_t format_no) {
  using r2c::Layout;
  switch (format_no) {
    case 0:
      return Layout::fixed(5, 0);
    case 1:
      return Layout::fixed(5, 1);
    case 2:
      return Layout::fixed(5, 2);
    case 3:
      return Layout::fixed(6, 3);
    case 4:
      return Layout::fixed(7, 4);
    case 5:
      return Layout::fixed(8, 5);
    case 6:
      return Layout::fixed(9, 6);
    case 8:
      return Layout::exponent(10, 3);
    case 9:
      return Layout::fixed(6, 2);
    case 10:
      return Layout::fixed(10, 0);
    case 11:
      return Layout::fixed(8, 3);
    case 12:
      return Layout::fixed(8, 2);
    // Code 7 has no case of its own and lands here, along with every other unlisted code,
    // including negative ones.
    default:
      return Layout::exponent(12, 6);  // 7 and every unknown code
  }
}

void create_r2c_output(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no,
                       const r2c::Header& header, std::int32_t format_no) {
  const std::string& name = run.fln[fln_no];
  R2cOutput& output = state.files[unit];
  // A file still open under this handle is complete: it is closed and renamed first; its
  // write errors stop the run.
  if (output.is_open()) output.writer->close();
  // The old writer and overflow record are cleared even when the old file was already closed, so
  // nothing from the previous file carries over to the new one.
  output.writer.reset();
  output.overflow = r2c::Overflow{};
  r2c::WriteOptions options;
  options.threads = state.parallel_rows;
  options.parallel_block_bytes = state.parallel_block_bytes;
  options.keep_unfinished = true;
  options.creation_time = state.fixed_creation_time;
  // The merge's frames have the run's grid, whatever grid the header declares.
  options.rows = run.iyr;
  options.cols = run.ixr;
  try {
    // The handle's entry stays without a writer if creation throws, but the run stops anyway.
    output.writer.emplace(r2c::Writer::create(native_path(name), header, value_layout(format_no), options));
  } catch (const file_error& e) {
    const std::string unable = free_line("Unable to open file ", first_chars(name, 40));
    const std::string on_unit = free_line("On unit ", unit);
    const std::string status = free_line("ios = ", e.code);
    fatal(run.console, {"", unable, on_unit, status, "Possible cause(s):", "file in use by another application",
                        "or target directory does not exist", "or New event files req`d for the new",
                        "wind and temp. difference files", "in write_r2c @ L83"});
  }
  if (run.debug_level > 0) {
    run.console.empty();
    run.console.line(free_line("In write_r2c opened unit=", unit));
    run.console.line(free_line(" filename=", first_chars(name, 50)));
    for (const r2c::Comment& comment : header.comments) run.console.line(comment.line());
  }
}

void write_frame(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
                 std::int32_t frame_no, const FrameStamp& stamp, std::span<const float> cells) {
  const auto found = state.files.find(unit);
  if (found == state.files.end() || !found->second.is_open())
    programming_error(run.console, free_line("write_frame called for unit", unit, "which is not open"));
  R2cOutput& output = found->second;
  r2c::Writer& writer = *output.writer;
  // Frames must arrive consecutively from 1: after 3 frames have been written, only `frame_no` 4
  // is accepted.
  if (frame_no != writer.frames_written() + 1)
    programming_error(run.console, free_line("write_frame called with frame_no", frame_no, "after",
                                             writer.frames_written(), "frames"));
  // Negative grid counts count as 0, so with `iyr` = -1 only an empty span passes the check.
  const std::size_t expected =
      static_cast<std::size_t>(std::max(run.iyr, 0)) * static_cast<std::size_t>(std::max(run.ixr, 0));
  if (cells.size() != expected)
    programming_error(run.console, free_line("write_frame called with", cells.size(), "values for frames of",
                                             std::max(run.iyr, 0), "rows x", std::max(run.ixr, 0), "columns"));
  writer.write(stamp, cells);
  output.overflow = writer.overflow();
  // `frame_no` is always at least 1 here. With `no_frames` below 1 the file therefore closes after
  // its first frame, and the message shows "0 0" instead of the frame numbers.
  if (frame_no >= no_frames) {
    writer.close();
    const bool by_class = no_frames < 1;
    const std::string closed = free_line("Closed unit ", unit, " Filename=  ", first_chars(run.fln[fln_no], 72), "fr #",
                                         by_class ? 0 : frame_no, by_class ? 0 : no_frames);
    run.debug_log.line(closed);
    run.console.line(closed);
  }
}

void R2cWriterState::close_all() {
  // Only the first failure is kept, so that every other file still gets closed and renamed.
  std::optional<file_error> first;
  for (auto& [unit, output] : files) {
    if (!output.is_open()) continue;
    try {
      output.writer->close();
    } catch (const file_error& e) {
      if (!first) first = e;
    }
  }
  if (first) throw *first;
}

void R2cWriterState::flush_quietly() noexcept {
  // Every entry still holding a writer is flushed, closed ones included.
  for (auto& [unit, output] : files)
    if (output.writer) output.writer->flush_quietly();
}

}  // namespace vrenk
