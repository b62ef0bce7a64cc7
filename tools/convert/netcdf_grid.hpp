#pragma once
// The grid of a NetCDF precipitation variable as r2c needs it: which variable (in which
// group), how its dimensions are laid out, a regular lat/lon or UTM grid, and the r2c
// geometry.
#include <cstddef>
#include <string>

#include "grid_axis.hpp"
#include "netcdf_file.hpp"

namespace vrenk::convert {

struct NetcdfGrid {
  NetcdfGroup group;  // the group that holds the variable
  int var = -1;
  std::string name;  // as the messages name it: the path of a variable in a group
  int time_dim = -1;
  std::size_t rows = 0, cols = 0;  // lengths of the y and x dimensions
  // (time, x, y) rather than (time, y, x): IMERG stores longitude before latitude.
  bool transposed = false;
  // (time, 1, y, x): a single level or ensemble member between time and the grid.
  bool single_level = false;
  RegularAxis y, x;
  std::string projection;  // "LatLong" or "UTM"
  std::string ellipsoid;
  int zone = 0;
};

/// The variable named `wanted` (a name, or a path in groups such as /Grid/precipitation),
/// or the only (time, y, x) one when `wanted` is empty, with its grid checked. Throws
/// ConvertError naming the file, the variable and what was expected; a grid that r2c
/// cannot describe (projected otherwise than UTM, rotated, curvilinear) gets the CDO
/// command that puts it onto the model's grid.
NetcdfGrid find_grid(const NetcdfFile& nc, const std::string& wanted);

/// The CDO steps that put a product onto the model's grid, for the messages.
std::string remap_hint(const std::string& input);

}  // namespace vrenk::convert
