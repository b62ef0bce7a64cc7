#pragma once
// The time steps of a NetCDF variable as r2c frames: each step's stamp and the length of
// the interval it covers, from the CF time coordinate and its bounds.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "netcdf_file.hpp"

namespace vrenk::convert {

struct TimeStep {
  std::size_t index = 0;    // position along the time dimension
  std::int64_t stamp = 0;   // the r2c frame's stamp, seconds since 1970
  double step_seconds = 0;  // length of the interval the value covers; 0 when unknown
};

/// The steps of the time dimension `time_dim` whose stamps lie within [start, end].
/// With time bounds an hourly step is stamped at its end and a daily step one hour after
/// its start (the stamp of the first hour it holds); without bounds the time value is the
/// stamp. Throws ConvertError for other calendars, units, step lengths or uneven hours.
std::vector<TimeStep> time_steps(const NetcdfFile& nc, int time_dim, std::optional<std::int64_t> start,
                                 std::optional<std::int64_t> end);

}  // namespace vrenk::convert
