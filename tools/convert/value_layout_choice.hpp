#pragma once
// The numeric layout of the r2c frames written from NetCDF: the narrowest fixed-point
// layout of the r2c writer that gives back every value exactly when the file is read,
// vrenk's own 2 decimals in 6 columns first; failing that, the most precise one that holds
// every value, and exponent notation when no fixed-point layout does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "r2c/r2c.hpp"

namespace vrenk::convert {

struct FixedLayout;

class ValueLayoutChoice {
 public:
  /// Takes one value into account (a finite one).
  void add(float value);
  /// Takes a frame of values into account, as one add() each would.
  void add(const float* values, std::size_t count);
  /// The layout for all values added so far.
  r2c::Layout layout() const;
  /// Whether that layout gives back every value exactly.
  bool exact() const;
  /// "2 decimals in 6 columns (exact)" and the like, for the summary.
  std::string describe() const;

 private:
  const FixedLayout* fixed_layout() const;  // none: exponent notation

  int decimals_needed_ = 2;  // 7: some value needs more than 6 decimals
  float largest_ = 0;
  float smallest_ = 0;
};

}  // namespace vrenk::convert
