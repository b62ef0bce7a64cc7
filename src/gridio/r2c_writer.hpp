#pragma once
// The r2c writer: header mode creates the file and writes its header, frame mode
// appends one frame of `run.outarray`.
#include <cstdint>
#include <ctime>
#include <map>
#include <optional>

#include "common/output_file.hpp"
#include "common/run_state.hpp"

namespace vrenk {

/// The output files open under their handle numbers.
struct R2cWriterState {
  /// Files by handle number; a handle whose file was closed keeps its (closed) entry.
  std::map<std::int32_t, OutputFile> files;

  /// The `:CreationDate` time to write instead of the local clock: the instant of
  /// SOURCE_DATE_EPOCH for reproducible outputs, or a test's fixed time.
  std::optional<std::tm> fixed_creation_time;

  /// Flushes and closes every open file, at the normal end of the run. Every file is
  /// closed even when one fails; the first failure is then thrown as `file_error`.
  void close_all();
  /// The same as `close_all`: nothing is written to an output after the run's end.
  void flush_all() { close_all(); }
  /// Writes what is buffered as far as possible, for the stop path.
  void flush_quietly() noexcept;
};

/// Header mode (`frame_no` 0 and `class_no` 0) creates the file named in `run.fln[fln_no]`
/// under `unit` and writes its header. Otherwise one frame (`frame_no` above 0) or one
/// class grid (`class_no` above 0) of `run.outarray` is appended in the layout of
/// `format_no`, and the file is closed after the last announced frame or class.
/// Stops the run (`fatal_stop`) on a programming error or a file that cannot be opened;
/// write errors throw `file_error`.
void write_r2c(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
               std::int32_t no_classes, std::int32_t frame_no, std::int32_t class_no, std::int32_t format_no);

}  // namespace vrenk
