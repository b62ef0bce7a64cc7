#pragma once
// The time steps of a NetCDF variable as they are stored: each step's time and, where the
// file has them, its bounds, as instants (seconds since 1970).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "netcdf_grid.hpp"

namespace vrenk::convert {

struct SourceStep {
  std::size_t file = 0;            // which input file
  std::size_t index = 0;           // position along its time dimension
  std::int64_t at = 0;             // the instant of its time value
  std::int64_t low = 0, high = 0;  // its time bounds, when `bounded`
  bool bounded = false;
};

/// The steps of the time dimension of `grid` in input file number `file`. Throws
/// ConvertError for other calendars, units that are not "UNIT since DATE", bounds that do
/// not hold two times per step, and times that do not increase.
std::vector<SourceStep> read_time_steps(const NetcdfGrid& grid, std::size_t file);

/// "PATH: time coordinate NAME", the start of every message about a file's times.
std::string time_coordinate_where(const NetcdfGrid& grid);

}  // namespace vrenk::convert
