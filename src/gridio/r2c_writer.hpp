#pragma once
// The program's r2c writing: header mode creates a file under a handle and writes its
// header from the run's records; frame mode appends one frame. The file is written under
// its name followed by ".partial" and renamed when it is closed complete: when the handle
// is opened again for the next file, after its last announced frame, or at the normal end
// of the run. A run that stops leaves the ".partial" file, flushed, beside whatever stood
// under the name before.
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/run_state.hpp"
#include "r2c/r2c_writer.hpp"

namespace vrenk {

/// One output file.
struct R2cOutput {
  std::unique_ptr<R2cWriter> writer;
  FieldOverflow overflow;  // of this file's frames, as written so far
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
  std::size_t parallel_block_bytes = R2cWriteOptions{}.parallel_block_bytes;

  /// Flushes, closes and renames into place every open file, at the normal end of the
  /// run. Every file is closed even when one fails; the first failure is then thrown as
  /// `file_error`.
  void close_all();
  /// Writes what is buffered as far as possible, for the stop path; the files stay under
  /// their ".partial" names.
  void flush_quietly() noexcept;
};

/// The values of one frame to write: the first `rows` rows and `cols` columns of `values`.
struct FrameValues {
  const GridArray& values;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
};

/// Creates the output file named in `run.fln[fln_no]` under `unit` and writes `header`,
/// with the creation time of `state`: the header call of `write_r2c` with the header given
/// instead of gathered from the run's records. A file still open under the handle is
/// closed and renamed first.
void create_r2c_output(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, R2cWriterHeader header);

/// Header mode (`frame_no` 0 and `class_no` 0) creates the file named in `run.fln[fln_no]`
/// under `unit` and writes its header, with `no_classes` attribute lines, from
/// `run.out_header`, `run.geometry` and `run.comments`. Frame mode (`frame_no` above 0)
/// appends one frame of `run.outarray` in the layout of `format_no`, stamped with the model
/// clock and sized by `xcount_temp` and `ycount_temp`, and closes the file after the last
/// announced frame. Class grids (`class_no` above 0) are not written by this program.
/// Stops the run (`fatal_stop`) on a programming error or a file that cannot be created;
/// write errors throw `file_error`.
void write_r2c(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
               std::int32_t no_classes, std::int32_t frame_no, std::int32_t class_no, std::int32_t format_no);

/// Frame mode with the frame's stamp and values given: appends frame `frame_no` (above 0)
/// of the file open on `unit`, as `write_r2c` does.
void write_frame(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
                 std::int32_t frame_no, const FrameStamp& stamp, const FrameValues& frame, std::int32_t format_no);

}  // namespace vrenk
