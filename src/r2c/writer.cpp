/*
 * Writes an r2c file through `WriterState`, which opens the file under the name its `ReplacedFile`
 * gives, writes the header, and then appends each frame as a ":Frame" line, its data rows and
 * ":EndFrame". `close` closes the file and only then commits the name. Rows are formatted straight
 * into space reserved in the `OutputFile` buffer, either one row at a time or, for large frames, a
 * buffer of rows at a time, split between this thread and a `RowFormatHelper`. Fields that do not
 * fit are counted across the file, keeping the position of the first one. `Writer` is a handle
 * that forwards each call to its heap-held `WriterState`.
 */
#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "common/fatal.hpp"
#include "common/number_format.hpp"
#include "r2c/detail/header_lines.hpp"
#include "r2c/detail/writer_state.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::r2c {

namespace detail {

namespace {

// An integer right-aligned in `width` columns, a field of '*' when it does not fit.
char* put_int(char* p, std::int64_t value, int width) {
  // The pointer advances by `width` whatever the value, so the fields after it stay in their
  // columns.
  format_int(p, value, width);
  return p + width;
}

// :Frame, the frame number twice, and the stamp "year/month/day hour:00:00.000".
void write_frame_line(OutputFile& file, std::int32_t frame_no, const FrameStamp& stamp) {
  // 80 bytes cover the longest line written here, 55 characters: 6 + 10 + 10 + 4 + 4 + 1 + 2 + 1 +
  // 2 + 1 + 2 + 12.
  char* const start = file.reserve(80);
  char* p = start;
  std::memcpy(p, ":Frame", 6);
  p = put_int(p + 6, frame_no, 10);
  p = put_int(p, frame_no, 10);
  std::memcpy(p, "   \"", 4);
  p = put_int(p + 4, stamp.year, 4);
  *p++ = '/';
  // Month and day are never blank-padded: month 7 writes "7", month 11 writes "11".
  p = put_int(p, stamp.month, stamp.month < 10 ? 1 : 2);
  *p++ = '/';
  p = put_int(p, stamp.day, stamp.day < 10 ? 1 : 2);
  *p++ = ' ';
  // The hour is right-aligned in two columns, so hour 5 writes " 5".
  p = put_int(p, stamp.hour, 2);
  std::memcpy(p, ":00:00.000\"\n", 12);
  p += 12;
  // Only the characters actually written are committed, not the 80 reserved.
  file.commit(static_cast<std::size_t>(p - start));
}

std::tm local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // `localtime_r` fills the caller's own `tm` instead of a shared static one.
  localtime_r(&now, &local);
  return local;
}

}  // namespace

// Rows and columns come from the options when set, otherwise from the header, and a negative count
// becomes 0.
WriterState::WriterState(const std::string& path, const Header& header, Layout layout, WriteOptions options)
    : layout_(layout),
      options_(std::move(options)),
      rows_(std::max(options_.rows.value_or(header.rows()), 0)),
      cols_(std::max(options_.cols.value_or(header.cols()), 0)),
      name_(path, options_.keep_unfinished ? ReplacedFile::Unfinished::kept : ReplacedFile::Unfinished::removed) {
  int error_code = 0;
  // The file is opened under `name_.path()` and keeps that name until `close` commits it.
  if (!file_.open(name_.path(), error_code))
    throw file_error(name_.path(), std::string("cannot be created - ") + std::strerror(error_code), error_code);
  write_header(header, options_.creation_time ? *options_.creation_time : local_time_now(), file_);
}

void WriterState::close() {
  // A second call, or one after the file has closed, does nothing.
  if (!file_.is_open()) return;
  // If closing throws, the commit is never reached, so the file does not take its final name.
  file_.close();
  name_.commit();
}

void WriterState::write(const FrameStamp& stamp, std::span<const float> cells) {
  const std::size_t expected = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_);
  // A 3 x 4 grid takes exactly 12 values; any other count is refused before anything is written.
  if (cells.size() != expected)
    throw std::invalid_argument("r2c::Writer::write: " + std::to_string(cells.size()) + " values for a frame of " +
                                std::to_string(rows_) + " x " + std::to_string(cols_) + " in " + path());
  // `frames_written_` rises only after ":EndFrame", so if a step throws, neither the count nor the
  // next frame's number changes.
  const std::int32_t number = frames_written_ + 1;
  write_frame_line(file_, number, stamp);
  write_rows(cells.data(), number);
  file_.line(":EndFrame");
  ++frames_written_;
}

void WriterState::note_row_overflow(const RowOverflow& row_overflow, std::int32_t number, std::int32_t row) {
  if (row_overflow.count == 0) return;
  // Only the first overflow fixes the position; later ones add to the count alone.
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
void WriterState::write_rows_in_blocks(const float* cells, std::int32_t number, std::size_t count, std::size_t room) {
  // `length` is the exact text of one row, while `room` is the space reserved for one. Rows are
  // packed `length` apart, which lets the second half's start be computed.
  const std::size_t length = row_text_length(layout_, count);
  const auto stride = static_cast<std::size_t>(cols_);
  std::int32_t row = 1;
  while (row <= rows_) {
    char* const out = file_.reserve(room);
    const std::size_t left = file_.room_left();
    std::int32_t rows = 0;
    std::size_t used = 0;
    // Rows are taken while the next row's reserved room still fits in what is left, as the
    // one-row-at-a-time path would.
    while (row + rows <= rows_ && room <= left - used) {
      used += length;
      ++rows;
    }
    // The overflow slots only grow and are reused from block to block.
    if (row_overflow_.size() < static_cast<std::size_t>(rows)) row_overflow_.resize(static_cast<std::size_t>(rows));
    RowBlock block{cells, stride, row, rows, count, layout_, out, length, row_overflow_.data()};
    if (used >= options_.parallel_block_bytes && rows > 1) {
      RowBlock second = block;
      // For example, 7 rows give 3 to this thread and 4 to the helper, whose output starts 3 x
      // `length` characters later.
      block.rows = rows / 2;
      second.first = row + block.rows;
      second.rows = rows - block.rows;
      second.out = out + static_cast<std::size_t>(block.rows) * length;
      second.overflow = block.overflow + block.rows;
      row_helper_->post(second);
      format_block(block);
      // The wait comes before the commit, so both halves are in the buffer when it is handed on.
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
void WriterState::write_rows(const float* cells, std::int32_t number) {
  if (rows_ < 1) return;
  const auto count = static_cast<std::size_t>(cols_);
  const std::size_t room = row_text_size(layout_, count);
  // With a block size of 256 KiB, only frames whose reserved rows add up to 2 MiB or more use the
  // blocks.
  if (options_.threads && room * static_cast<std::size_t>(rows_) >= 8 * options_.parallel_block_bytes) {
    if (!row_helper_) row_helper_ = std::make_unique<RowFormatHelper>();
    if (row_helper_->start()) {
      write_rows_in_blocks(cells, number, count, room);
      return;
    }
    // Once a thread fails to start, every later frame of this file is formatted on this thread
    // alone.
    options_.threads = false;  // no thread to be had: one thread formats from here on
  }
  for (std::int32_t row = 1; row <= rows_; ++row) {
    char* out = file_.reserve(room);
    // With no columns, no value is read and the row pointer is null.
    const float* row_values = count > 0 ? cells + static_cast<std::size_t>(row - 1) * count : nullptr;
    RowOverflow row_overflow;
    file_.commit(format_row(row_values, count, layout_, out, row_overflow));
    note_row_overflow(row_overflow, number, row);
  }
}

}  // namespace detail

// Each Writer method forwards to its `WriterState`, held on the heap, so moving a Writer does not
// move the open file.
Writer::Writer(std::unique_ptr<detail::WriterState> state) : state_(std::move(state)) {}
Writer::Writer(Writer&&) noexcept = default;
Writer& Writer::operator=(Writer&&) noexcept = default;
Writer::~Writer() = default;

Writer Writer::create(const std::string& path, const Header& header, Layout layout, WriteOptions options) {
  return Writer(std::make_unique<detail::WriterState>(path, header, layout, std::move(options)));
}

void Writer::write(const FrameStamp& stamp, std::span<const float> cells) { state_->write(stamp, cells); }
void Writer::close() { state_->close(); }
void Writer::flush_quietly() noexcept { state_->flush_quietly(); }
bool Writer::is_open() const { return state_->is_open(); }
const std::string& Writer::path() const { return state_->path(); }
const Layout& Writer::layout() const { return state_->layout(); }
const Overflow& Writer::overflow() const { return state_->overflow(); }
std::int32_t Writer::frames_written() const { return state_->frames_written(); }

}  // namespace vrenk::r2c
