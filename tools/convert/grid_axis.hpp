#pragma once
// The cell-centre coordinates of one grid axis: from an r2c origin and cell size, and
// back, with the check that a NetCDF axis is regular.
#include <optional>
#include <string>
#include <vector>

namespace vrenk::convert {

/// Centre of cell i (from 0): origin + (i + 0.5) x delta. The r2c origin is the grid's
/// lower-left corner, so the first centre is half a cell in from it.
std::vector<double> cell_centres(double origin, double delta, int count);

/// Lower and upper bounds of each cell, two values per cell.
std::vector<double> cell_bounds(double origin, double delta, int count);

/// A regular axis as r2c describes it: the lower edge and the (positive) cell size, and
/// whether the file stores it in descending order.
struct RegularAxis {
  double origin = 0;
  double delta = 0;
  bool descending = false;
};

/// Checks that `centres` (at least two, or one with `single_cell_size` above 0) are evenly
/// spaced; `tolerance` allows for the rounding of the coordinate's own type. On failure
/// `error` names the largest difference from the mean spacing and where it is.
/// Centres stored as 32-bit reals (`single_precision`) are the rounding of the grid the
/// product means: its origin and cell size are the shortest decimals (for the cell size
/// first of up to 6 digits, then a simple fraction such as 1/120) whose every centre
/// rounds to the value stored (CHIRPS' 29.975f, 30.025f, ... are 30 and 0.05); where none
/// does, as for centres of any other type, the origin and cell size are taken with the
/// fewest digits that move no centre by more than a ten-millionth of a cell.
std::optional<RegularAxis> regular_axis(const std::vector<double>& centres, double single_cell_size, double tolerance,
                                        std::string& error, bool single_precision = false);

/// The spacing tolerance for coordinates stored with `epsilon` (the type's machine
/// epsilon): a thousandth of the cell, plus a few units of the last place of the largest
/// coordinate.
double spacing_tolerance(const std::vector<double>& centres, double epsilon);

}  // namespace vrenk::convert
