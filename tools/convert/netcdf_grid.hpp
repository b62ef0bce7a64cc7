#pragma once
// The grid of a NetCDF precipitation variable as r2c needs it: which variable, its
// (time, y, x) dimensions, a regular lat/lon or UTM grid, and the r2c geometry.
#include <cstddef>
#include <string>

#include "grid_axis.hpp"
#include "netcdf_file.hpp"

namespace vrenk::convert {

struct NetcdfGrid {
  int var = -1;
  std::string name;
  int time_dim = -1;
  std::size_t rows = 0, cols = 0;  // lengths of the y and x dimensions
  RegularAxis y, x;
  std::string projection;  // "LatLong" or "UTM"
  std::string ellipsoid;
  int zone = 0;
};

/// The variable named `wanted`, or the only three-dimensional one when `wanted` is empty,
/// with its grid checked. Throws ConvertError naming the file, the variable and what was
/// expected.
NetcdfGrid find_grid(const NetcdfFile& nc, const std::string& wanted);

}  // namespace vrenk::convert
