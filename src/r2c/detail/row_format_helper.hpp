#pragma once
// A second thread that formats part of a block of data rows. The output of a large grid
// is formatted a buffer at a time, each buffer in two halves, one on the run's thread
// and one here: while the run formats and writes a day's frames, the thread that reads
// the next frames ahead mostly waits for room, and its core would be idle. The rows of a
// block go to places fixed in advance, so the file gets the same bytes in the same
// writes as when one thread formats them all.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "common/worker_thread.hpp"
#include "r2c/detail/value_format.hpp"

namespace vrenk::r2c::detail {

/// Rows `first` .. `first + rows - 1` of a grid, formatted to fixed places: row `first + k`
/// at `out + k * row_bytes`, with what did not fit in `overflow[k]`.
struct RowBlock {
  const float* cells = nullptr;  // row 1 of the grid; row r begins at cells + (r - 1) * stride
  std::size_t stride = 0;
  std::int32_t first = 1;
  std::int32_t rows = 0;
  std::size_t count = 0;  // values of each row
  Layout layout = Layout::fixed(6, 2);
  char* out = nullptr;
  std::size_t row_bytes = 0;  // characters of each row, exactly
  RowOverflow* overflow = nullptr;
};

/// Formats a block on the caller's thread.
void format_block(const RowBlock& block);

class RowFormatHelper {
 public:
  RowFormatHelper() = default;
  RowFormatHelper(const RowFormatHelper&) = delete;
  RowFormatHelper& operator=(const RowFormatHelper&) = delete;
  /// Ends the thread after its block and waits for it.
  ~RowFormatHelper();

  /// Starts the thread; false when it cannot be had (the caller formats alone).
  bool start();
  bool running() const { return thread_.joinable(); }

  /// Hands a block to the thread and returns at once; `wait` before the next.
  void post(const RowBlock& block);
  /// Waits until the block handed over last is formatted.
  void wait();

 private:
  void run() noexcept;

  RowBlock block_;
  bool posted_ = false;  // a block is waiting or being formatted
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable posted_changed_;
  WorkerThread thread_;  // last: joined before the members it uses go
};

}  // namespace vrenk::r2c::detail
