#pragma once
// Writes an r2c file: its header, then its frames one after the other.
//
//   R2cWriter writer(path, header);        // creates path.partial and writes the header
//   writer.write(stamp, FrameCells::of(values));
//   writer.close();                        // flushed, closed, renamed to path
//
// The file appears under its name only when it is closed complete. Write errors (a full
// disk, an I/O error) throw `file_error`: no short file is left behind without a word. On a
// machine with a second core, the rows of a large frame are formatted in two halves at
// once; the file gets the same bytes in the same writes either way.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/frame_stamp.hpp"
#include "common/grid_array.hpp"
#include "common/output_file.hpp"
#include "common/replaced_file.hpp"
#include "common/worker_thread.hpp"
#include "r2c/r2c_writer_header.hpp"
#include "r2c/row_format_helper.hpp"
#include "r2c/value_layout.hpp"

namespace vrenk {

/// Data fields of one file that were written as asterisks (a value too wide for its field,
/// or not finite).
struct FieldOverflow {
  std::int64_t count = 0;
  // Where the first one is: frame number, row and value of the row, each counted from 1.
  std::int32_t frame = 0, row = 0;
  std::int64_t column = 0;
  bool operator==(const FieldOverflow&) const = default;
};

/// The values of one frame: `rows` rows of `cols` values, row r at cells + (r - 1) x stride.
struct FrameCells {
  const float* cells = nullptr;
  std::int32_t rows = 0, cols = 0;
  std::size_t stride = 0;
  /// The first `rows` rows and `cols` columns of an array (all of them by default).
  static FrameCells of(const GridArray& values, std::int32_t rows = -1, std::int32_t cols = -1) {
    return FrameCells{values.cells().data(), rows < 0 ? values.rows() : rows, cols < 0 ? values.cols() : cols,
                      static_cast<std::size_t>(values.cols())};
  }
};

struct R2cWriteOptions {
  /// The layout of the values: code 9 (6 columns, 2 decimals) by default.
  ValueLayout layout = value_layout(9);
  /// Whether the rows of large frames are formatted on two threads: frames of at least 8
  /// blocks, whose blocks of at least `parallel_block_bytes` characters are split in two.
  /// (Frames of 1000 x 1000 cells, 7 MB of text, were written faster so; frames of
  /// 400 x 400, 1.1 MB, slower: 8 %.)
  bool threads = second_core_available();
  std::size_t parallel_block_bytes = std::size_t{256} << 10;
  /// What an output dropped before `close` leaves: nothing (a tool's), or the
  /// ".partial" file with what was written (the program's record of how far it got).
  ReplacedFile::Unfinished unfinished = ReplacedFile::Unfinished::removed;
};

class R2cWriter {
 public:
  /// Creates the file under its temporary name and writes the header. Throws `file_error`
  /// with the system's error code when it cannot be created.
  R2cWriter(const std::string& path, const R2cWriterHeader& header, R2cWriteOptions options = {});
  R2cWriter(const R2cWriter&) = delete;
  R2cWriter& operator=(const R2cWriter&) = delete;
  ~R2cWriter();

  /// Appends the next frame: its ":Frame" line (frames are numbered from 1 in the order
  /// written), its rows and ":EndFrame".
  void write(const FrameStamp& stamp, const FrameCells& values);
  /// The same with the number given; without a stamp, the frame has no ":Frame" line.
  void write_numbered(std::int32_t number, const FrameStamp* stamp, const FrameCells& values);
  /// The layout of the frames written from now on.
  void set_layout(const ValueLayout& layout) { options_.layout = layout; }

  /// Flushes, closes and renames the file into place; throws `file_error` when one fails.
  void close();
  /// Writes what is buffered as far as possible, for a program that stops; never throws.
  void flush_quietly() noexcept { file_.flush_quietly(); }
  bool is_open() const { return file_.is_open(); }

  const FieldOverflow& overflow() const { return overflow_; }
  std::int32_t frames_written() const { return frames_written_; }
  const std::string& final_path() const { return name_.final_path(); }
  /// The file being written, for tests of how it is written.
  const OutputFile& file() const { return file_; }

 private:
  void write_rows(const FrameCells& values, std::int32_t number);
  void write_rows_in_blocks(const FrameCells& values, std::int32_t number, std::size_t count, std::size_t room);
  void note_row_overflow(const RowOverflow& row_overflow, std::int32_t number, std::int32_t row);

  R2cWriteOptions options_;
  ReplacedFile name_;
  OutputFile file_;  // after name_: closed before the name is dealt with
  FieldOverflow overflow_;
  std::int32_t frames_written_ = 0;
  std::unique_ptr<RowFormatHelper> row_helper_;  // started at the first block split in two
  std::vector<RowOverflow> row_overflow_;        // of the rows of the block in hand
};

}  // namespace vrenk
