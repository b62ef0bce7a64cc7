#pragma once
// The program's r2c writing: creating a file under a handle writes its header; each frame
// call appends one frame. The file is written under its name followed by ".partial" and
// renamed when it is closed complete: when the handle is opened again for the next file,
// after its last announced frame, or at the normal end of the run. A run that stops leaves
// the ".partial" file, flushed, beside whatever stood under the name before.
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "common/run_state.hpp"
#include "r2c/r2c.hpp"

namespace vrenk {

/// One output file.
struct R2cOutput {
  std::optional<r2c::Writer> writer;
  r2c::Overflow overflow;  // of this file's frames, as written so far
  bool is_open() const { return writer && writer->is_open(); }
};

/// The output files open under their handle numbers.
struct R2cWriterState {
  /// Files by handle number; a handle whose file was closed keeps its (closed) entry.
  std::map<std::int32_t, R2cOutput> files;

  /// The `:CreationDate` time to write instead of the local clock: the instant of
  /// SOURCE_DATE_EPOCH for reproducible outputs, or a test's fixed time.
  std::optional<std::tm> fixed_creation_time;

  /// Whether the rows of large frames are formatted on two threads (where a second core
  /// exists): blocks of at least `parallel_block_bytes` characters are split in two.
  bool parallel_rows = false;
  std::size_t parallel_block_bytes = r2c::WriteOptions{}.parallel_block_bytes;

  /// Flushes, closes and renames into place every open file, at the normal end of the
  /// run. Every file is closed even when one fails; the first failure is then thrown as
  /// `file_error`.
  void close_all();
  /// Writes what is buffered as far as possible, for the stop path; the files stay under
  /// their ".partial" names.
  void flush_quietly() noexcept;
};

/// The layout of the program's numeric layout codes (`format_no`): 0-6 and 9-12
/// fixed-point, 8 exponent notation in 10 columns with 3 digits, 7 and every code outside
/// 0-12 exponent notation in 12 columns with 6 digits.
r2c::Layout value_layout(std::int32_t format_no);

/// Creates the output file named in `run.fln[fln_no]` under `unit`, with the creation time
/// of `state`, and writes `header`; its frames are written in the layout of `format_no`,
/// with the rows and columns of the run's grid (`run.iyr`, `run.ixr`) whatever the header
/// declares. A file still open under the handle is closed and renamed first. Stops the run
/// (`fatal_stop`) when the file cannot be created.
void create_r2c_output(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no,
                       const r2c::Header& header, std::int32_t format_no);

/// Appends frame `frame_no` (from 1, in the order written) of the file open on `unit`: its
/// ":Frame" line with `stamp`, the rows of `cells` (the run's grid, row 1 first) and
/// ":EndFrame"; closes the file after its last announced frame (`no_frames`). Stops the run
/// on a programming error; write errors throw `file_error`.
void write_frame(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
                 std::int32_t frame_no, const FrameStamp& stamp, std::span<const float> cells);

}  // namespace vrenk
