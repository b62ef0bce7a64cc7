#pragma once
// NetCDF to r2c: one precipitation variable on a regular grid, in one file or in several
// that make one series, in millimetres, as a frame series vrenk reads as an hourly or a
// daily input.
#include <string>

#include "convert_options.hpp"
#include "netcdf_grid.hpp"
#include "r2c_frame_writer.hpp"

namespace vrenk::convert {

/// Converts `options.inputs` (NetCDF) into an r2c file at `output_path`; returns what was
/// converted, for the one-line summary. Throws ConvertError on bad input.
std::string netcdf_to_r2c(const ConvertOptions& options, const std::string& output_path, bool progress);

/// The geometry of the r2c header of a grid: the lower-left corner and the cell size as
/// the coordinates give them, in 64 bits.
void set_geometry(const NetcdfGrid& grid, r2c::Header& header);

}  // namespace vrenk::convert
