#pragma once
// A rows x columns array of 32-bit reals, indexed (row, column) from 1, zero at creation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/zeroed_floats.hpp"

namespace vrenk {

class GridArray {
 public:
  /// Creates the array at rows x cols (a count below 1 gives an empty dimension), all zero.
  /// Throws std::bad_alloc when it cannot be allocated, also when it would not fit in the
  /// machine's memory (zero-filling it would otherwise end in the system killing the run).
  void create(int rows, int cols, int layers = 1) {
    const std::size_t r = rows > 0 ? static_cast<std::size_t>(rows) : 0;
    const std::size_t c = cols > 0 ? static_cast<std::size_t>(cols) : 0;
    const std::size_t l = layers > 0 ? static_cast<std::size_t>(layers) : 0;
    // Counts of up to 2^31 each: the cell count below cannot overflow 64 bits, the byte count is checked.
    const std::uint64_t cells = static_cast<std::uint64_t>(r) * c;
    if (l != 0 && cells > UINT64_MAX / (l * sizeof(float))) throw std::bad_alloc();
    if (!fits_in_memory(cells * l * sizeof(float))) throw std::bad_alloc();
    zeroed_floats(cells_, r * c * l);
    rows_ = static_cast<int>(r);
    cols_ = static_cast<int>(c);
    exists_ = true;
  }
  void release() {
    ZeroedFloats().swap(cells_);
    rows_ = cols_ = 0;
    exists_ = false;
  }
  bool exists() const { return exists_; }
  /// Whether a block of `bytes` can be held in the machine's physical memory.
  static bool fits_in_memory(std::uint64_t bytes) {
#ifdef VRENK_FUZZ_GRID_LIMIT_MB
    // Fuzzing builds refuse grids above a small cap, through the same path as a grid
    // beyond the machine's memory, so that one input stays within the fuzzer's memory limit.
    if (bytes > (std::uint64_t{VRENK_FUZZ_GRID_LIMIT_MB} << 20)) return false;
#endif
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return true;
    return bytes <= static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
  }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  float& at(int row, int col) { return cells_[index(row, col)]; }
  float at(int row, int col) const { return cells_[index(row, col)]; }
  /// First value of a row (row from 1); the row's values follow contiguously.
  float* row(int row) { return cells_.data() + index(row, 1); }
  const float* row(int row) const { return cells_.data() + index(row, 1); }
  ZeroedFloats& cells() { return cells_; }
  /// Exchanges the cells with `other`, which must hold exactly as many: a frame handed on
  /// without a copy, the array keeping its shape. Throws std::logic_error on another size.
  void swap_cells(ZeroedFloats& other) {
    if (other.size() != cells_.size()) throw std::logic_error("GridArray::swap_cells: arrays of different sizes");
    cells_.swap(other);
  }
  const ZeroedFloats& cells() const { return cells_; }

 private:
  std::size_t index(int row, int col) const {
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col - 1);
  }

  ZeroedFloats cells_;
  int rows_ = 0;
  int cols_ = 0;
  bool exists_ = false;
};

}  // namespace vrenk
