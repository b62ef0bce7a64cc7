#pragma once
// What a `Writer` holds: the file under its temporary name, its layout, and the helper that
// formats the second half of large blocks of rows.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/frame_stamp.hpp"
#include "common/output_file.hpp"
#include "common/replaced_file.hpp"
#include "r2c/detail/row_format_helper.hpp"
#include "r2c/detail/value_format.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::r2c::detail {

class WriterState {
 public:
  /// Creates the file under its temporary name and writes the header.
  WriterState(const std::string& path, const Header& header, Layout layout, WriteOptions options);
  WriterState(const WriterState&) = delete;
  WriterState& operator=(const WriterState&) = delete;

  void write(const FrameStamp& stamp, std::span<const float> cells);
  void close();
  void flush_quietly() noexcept { file_.flush_quietly(); }
  bool is_open() const { return file_.is_open(); }

  const std::string& path() const { return name_.final_path(); }
  const Layout& layout() const { return layout_; }
  const Overflow& overflow() const { return overflow_; }
  std::int32_t frames_written() const { return frames_written_; }

 private:
  void write_rows(const float* cells, std::int32_t number);
  void write_rows_in_blocks(const float* cells, std::int32_t number, std::size_t count, std::size_t room);
  void note_row_overflow(const RowOverflow& row_overflow, std::int32_t number, std::int32_t row);

  Layout layout_;
  WriteOptions options_;
  std::int32_t rows_ = 0, cols_ = 0;
  ReplacedFile name_;
  OutputFile file_;  // after name_: closed before the name is dealt with
  Overflow overflow_;
  std::int32_t frames_written_ = 0;
  std::unique_ptr<RowFormatHelper> row_helper_;  // started at the first block split in two
  std::vector<RowOverflow> row_overflow_;        // of the rows of the block in hand
};

}  // namespace vrenk::r2c::detail
