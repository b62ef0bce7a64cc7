/*
 * Formats the rows of a block into places fixed in advance, either on the caller's thread through
 * `format_block` or on a helper thread. `post` stores one block and sets `posted_`; `run` copies
 * it, formats it with the lock released, then clears `posted_` and notifies, which is what `wait`
 * waits for. One mutex and one condition variable carry both directions, and the destructor sets
 * `stopping_` so that `run` returns.
 */
#include "r2c/detail/row_format_helper.hpp"

namespace vrenk::r2c::detail {

void format_block(const RowBlock& block) {
  for (std::int32_t k = 0; k < block.rows; ++k) {
    const auto index = static_cast<std::size_t>(k);
    // Row `first + k` begins `first - 1 + k` strides in: with `first` 3 and `k` 1, that is `cells
    // + 3 * stride`. No values pointer is formed when rows are empty.
    const float* values =
        block.count > 0 ? block.cells + static_cast<std::size_t>(block.first - 1 + k) * block.stride : nullptr;
    // `format_row` only adds to an overflow record, so each row's record starts from zero here.
    block.overflow[index] = RowOverflow{};
    format_row(values, block.count, block.layout, block.out + index * block.row_bytes, block.overflow[index]);
  }
}

RowFormatHelper::~RowFormatHelper() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  posted_changed_.notify_all();
  thread_.join();
}

bool RowFormatHelper::start() {
  if (thread_.joinable()) return true;
  return thread_.start([this]() noexcept { run(); });
}

void RowFormatHelper::post(const RowBlock& block) {
  {
    std::lock_guard lock(mutex_);
    block_ = block;
    posted_ = true;
  }
  posted_changed_.notify_all();
}

void RowFormatHelper::wait() {
  std::unique_lock lock(mutex_);
  posted_changed_.wait(lock, [this] { return !posted_; });
}

void RowFormatHelper::run() noexcept {
  std::unique_lock lock(mutex_);
  for (;;) {
    posted_changed_.wait(lock, [this] { return posted_ || stopping_; });
    if (stopping_) return;
    // The block is copied so that formatting runs without the lock, leaving `wait` and the
    // destructor free to take it.
    const RowBlock block = block_;
    lock.unlock();
    format_block(block);
    lock.lock();
    posted_ = false;
    posted_changed_.notify_all();
  }
}

}  // namespace vrenk::r2c::detail
