#include "r2c/r2c_writer.hpp"

#include <cstring>

#include "common/fatal.hpp"
#include "common/number_format.hpp"

namespace vrenk {

namespace {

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

}  // namespace

R2cWriter::R2cWriter(const std::string& path, const R2cWriterHeader& header, R2cWriteOptions options)
    : options_(options), name_(path, options.unfinished) {
  int error_code = 0;
  if (!file_.open(name_.path(), error_code))
    throw file_error(name_.path(), std::string("cannot be created - ") + std::strerror(error_code), error_code);
  write_r2c_header(header, file_);
}

R2cWriter::~R2cWriter() = default;

void R2cWriter::close() {
  if (!file_.is_open()) return;
  file_.close();
  name_.commit();
}

void R2cWriter::write(const FrameStamp& stamp, const FrameCells& values) {
  write_numbered(frames_written_ + 1, &stamp, values);
}

void R2cWriter::write_numbered(std::int32_t number, const FrameStamp* stamp, const FrameCells& values) {
  if (stamp != nullptr) write_frame_line(file_, number, *stamp);
  write_rows(values, number);
  file_.line(":EndFrame");
  ++frames_written_;
}

void R2cWriter::note_row_overflow(const RowOverflow& row_overflow, std::int32_t number, std::int32_t row) {
  if (row_overflow.count == 0) return;
  if (overflow_.count == 0) {
    overflow_.frame = number;
    overflow_.row = row;
    overflow_.column = static_cast<std::int64_t>(row_overflow.first);
  }
  overflow_.count += static_cast<std::int64_t>(row_overflow.count);
}

// The rows of a large frame, a buffer at a time, each buffer's rows in two halves on two
// threads. A row goes where one thread would have put it and the buffer is written out
// before the same row, since the buffer is written out exactly when the room reserved for
// the next row (`room`) exceeds what is left; only the time differs.
void R2cWriter::write_rows_in_blocks(const FrameCells& values, std::int32_t number, std::size_t count,
                                     std::size_t room) {
  const ValueLayout& layout = options_.layout;
  const std::size_t length = row_text_length(layout, count);
  std::int32_t row = 1;
  while (row <= values.rows) {
    char* const out = file_.reserve(room);
    const std::size_t left = file_.room_left();
    std::int32_t rows = 0;
    std::size_t used = 0;
    while (row + rows <= values.rows && room <= left - used) {
      used += length;
      ++rows;
    }
    if (row_overflow_.size() < static_cast<std::size_t>(rows)) row_overflow_.resize(static_cast<std::size_t>(rows));
    RowBlock block{values.cells, values.stride, row, rows, count, layout, out, length, row_overflow_.data()};
    if (used >= options_.parallel_block_bytes && rows > 1) {
      RowBlock second = block;
      block.rows = rows / 2;
      second.first = row + block.rows;
      second.rows = rows - block.rows;
      second.out = out + static_cast<std::size_t>(block.rows) * length;
      second.overflow = block.overflow + block.rows;
      row_helper_->post(second);
      format_block(block);
      row_helper_->wait();
    } else {
      format_block(block);
    }
    file_.commit(used);
    for (std::int32_t k = 0; k < rows; ++k)
      note_row_overflow(row_overflow_[static_cast<std::size_t>(k)], number, row + k);
    row += rows;
  }
}

// The data rows of frame `number`; fields that do not fit are counted.
void R2cWriter::write_rows(const FrameCells& values, std::int32_t number) {
  const std::int32_t rows = values.rows;
  const std::int32_t cols = values.cols;
  if (rows < 1) return;
  const auto count = static_cast<std::size_t>(cols > 0 ? cols : 0);
  const ValueLayout& layout = options_.layout;
  const std::size_t room = row_text_size(layout, count);
  if (options_.threads && room * static_cast<std::size_t>(rows) >= 8 * options_.parallel_block_bytes) {
    if (!row_helper_) row_helper_ = std::make_unique<RowFormatHelper>();
    if (row_helper_->start()) {
      write_rows_in_blocks(values, number, count, room);
      return;
    }
    options_.threads = false;  // no thread to be had: one thread formats from here on
  }
  for (std::int32_t row = 1; row <= rows; ++row) {
    char* out = file_.reserve(room);
    const float* row_values = count > 0 ? values.cells + static_cast<std::size_t>(row - 1) * values.stride : nullptr;
    RowOverflow row_overflow;
    file_.commit(format_row(row_values, count, layout, out, row_overflow));
    note_row_overflow(row_overflow, number, row);
  }
}

}  // namespace vrenk
