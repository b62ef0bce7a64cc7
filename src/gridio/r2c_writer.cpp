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

// The header as the run's records give it.
R2cWriterHeader header_of_run(Run& run, std::int32_t no_classes) {
  // Checked before the file is created, so that a stop leaves no empty output behind.
  const HeaderComments& c = run.comments;
  if (c.hdrcomment_count > 0 && (static_cast<std::size_t>(c.hdrcomment_count) > c.hdrcomments.size() ||
                                 static_cast<std::size_t>(c.hdrcomment_count) > c.hdrcomment_values.size()))
    programming_error(run.console,
                      free_line("hdrcomment_count is", c.hdrcomment_count, "but only", c.hdrcomments.size(),
                                "comments and", c.hdrcomment_values.size(), "values exist"));
  const OutputHeader& h = run.out_header;
  const R2cGeometry& g = run.geometry;
  R2cWriterHeader header;
  header.writtenby = h.writtenby;
  header.name = h.name;
  header.projection = h.projection;
  header.ellipsoid = h.ellipsoid;
  header.zone = h.zone;
  header.sourcefile = h.sourcefile;
  header.xorigin = g.xorigin_temp;
  header.yorigin = g.yorigin_temp;
  header.xdelta = g.xdelta_temp;
  header.ydelta = g.ydelta_temp;
  header.xcount = g.xcount_temp;
  header.ycount = g.ycount_temp;
  header.unitconversion = h.unitconversion;
  for (std::int32_t k = 0; k < c.hdrcomment_count; ++k)
    header.comments.push_back(
        {c.hdrcomments[static_cast<std::size_t>(k)], c.hdrcomment_values[static_cast<std::size_t>(k)]});
  header.classes = no_classes;
  return header;
}

// Appends frame `frame_no` of an open file, and closes the file after its last announced frame.
void append(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
            std::int32_t no_classes, std::int32_t frame_no, std::int32_t format_no, const FrameStamp& stamp,
            const FrameValues& frame) {
  const auto found = state.files.find(unit);
  if (found == state.files.end() || !found->second.is_open())
    programming_error(run.console, free_line("write_r2c called for unit", unit, "which is not open"));
  R2cOutput& output = found->second;
  R2cWriter& writer = *output.writer;
  if (frame.rows > 0 && (frame.values.rows() < frame.rows || frame.values.cols() < std::max(frame.cols, 0)))
    programming_error(run.console, free_line("outarray holds", frame.values.rows(), "rows of", frame.values.cols(),
                                             "values, fewer than ycount_temp =", frame.rows,
                                             "rows of xcount_temp =", frame.cols, "values"));
  writer.set_layout(value_layout(format_no));
  writer.write_numbered(frame_no, no_frames > 1 ? &stamp : nullptr,
                        FrameCells::of(frame.values, frame.rows, frame.cols));
  output.overflow = writer.overflow();
  if (frame_no >= no_frames && no_classes <= 0) {
    writer.close();
    const bool by_class = no_frames < 1;
    const std::string closed = free_line("Closed unit ", unit, " Filename=  ", first_chars(run.fln[fln_no], 72), "fr #",
                                         by_class ? 0 : frame_no, by_class ? no_classes : no_frames);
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

void create_r2c_output(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no,
                       R2cWriterHeader header) {
  const std::string& name = run.fln[fln_no];
  R2cOutput& output = state.files[unit];
  // A file still open under this handle is complete: it is closed and renamed first; its
  // write errors stop the run.
  if (output.is_open()) output.writer->close();
  output.writer.reset();
  output.overflow = FieldOverflow{};
  header.creation_time = creation_time(state);
  R2cWriteOptions options;
  options.threads = state.parallel_rows;
  options.parallel_block_bytes = state.parallel_block_bytes;
  options.unfinished = ReplacedFile::Unfinished::kept;
  try {
    output.writer = std::make_unique<R2cWriter>(native_path(name), header, options);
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
    for (const R2cWriterHeader::Comment& comment : header.comments) run.console.line(comment_line(comment));
  }
}

void write_r2c(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
               std::int32_t no_classes, std::int32_t frame_no, std::int32_t class_no, std::int32_t format_no) {
  check_counts(run, no_frames, no_classes);
  if (frame_no == 0 && class_no == 0) {
    create_r2c_output(run, state, unit, fln_no, header_of_run(run, no_classes));
    return;
  }
  if (class_no != 0 || frame_no < 0)
    programming_error(run.console, free_line("write_r2c called with frame_no", frame_no, "and class_no", class_no) +
                                       ": this program writes frames only");
  const ClockValues& clock = run.clock;
  append(run, state, unit, fln_no, no_frames, no_classes, frame_no, format_no,
         FrameStamp{clock.clock_year, clock.clock_month, clock.clock_day, clock.clock_hour},
         FrameValues{run.outarray, run.geometry.ycount_temp, run.geometry.xcount_temp});
}

void write_frame(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
                 std::int32_t frame_no, const FrameStamp& stamp, const FrameValues& frame, std::int32_t format_no) {
  check_counts(run, no_frames, 0);
  append(run, state, unit, fln_no, no_frames, 0, frame_no, format_no, stamp, frame);
}

void R2cWriterState::close_all() {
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
  for (auto& [unit, output] : files)
    if (output.writer) output.writer->flush_quietly();
}

}  // namespace vrenk
