#pragma once
// The r2c writer: header mode creates the file and writes its header, frame mode
// appends one frame of `run.outarray`.
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/output_file.hpp"
#include "common/run_state.hpp"
#include "gridio/row_format_helper.hpp"

namespace vrenk {

/// Data fields of one output file that were written as asterisks (a value too wide for
/// its field, or not finite).
struct FieldOverflow {
  std::int64_t count = 0;
  // Where the first one is: frame number, row and value of the row, each counted from 1.
  std::int32_t frame = 0, row = 0;
  std::int64_t column = 0;
  bool operator==(const FieldOverflow&) const = default;
};

/// One output file. It is written under `partial_path` and renamed to `final_path` when it
/// is closed complete, so that a run that stops leaves no short file under the name.
struct R2cOutput {
  OutputFile file;
  std::string final_path;    // the name; the file itself while it is being written
  std::string partial_path;  // the name followed by ".partial"; empty: written in place
  FieldOverflow overflow;    // of this file's frames
  bool is_open() const { return file.is_open(); }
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
  std::size_t parallel_block_bytes = std::size_t{256} << 10;
  std::unique_ptr<RowFormatHelper> row_helper;  // started at the first such block
  std::vector<RowOverflow> row_overflow;        // of the rows of the block in hand

  /// Flushes, closes and renames into place every open file, at the normal end of the
  /// run. Every file is closed even when one fails; the first failure is then thrown as
  /// `file_error`.
  void close_all();
  /// The same as `close_all`: nothing is written to an output after the run's end.
  void flush_all() { close_all(); }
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

/// Header mode (`frame_no` 0 and `class_no` 0) creates the file named in `run.fln[fln_no]`
/// under `unit` and writes its header. Otherwise one frame (`frame_no` above 0) or one
/// class grid (`class_no` above 0) of `run.outarray` is appended in the layout of
/// `format_no`, and the file is closed after the last announced frame or class.
/// Stops the run (`fatal_stop`) on a programming error or a file that cannot be opened;
/// write errors throw `file_error`.
/// Frames borrow their stamp from the model clock and their size from `xcount_temp` and
/// `ycount_temp`.
void write_r2c(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
               std::int32_t no_classes, std::int32_t frame_no, std::int32_t class_no, std::int32_t format_no);

/// Frame mode with the frame's stamp and values given: appends frame `frame_no` (above 0)
/// of the file open on `unit`, as `write_r2c` does.
void write_frame(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
                 std::int32_t frame_no, const FrameStamp& stamp, const FrameValues& frame, std::int32_t format_no);

}  // namespace vrenk
