#pragma once
// NetCDF to r2c: one precipitation variable on a regular grid, in millimetres, as a frame
// series vrenk reads as an hourly or a daily input.
#include <string>

#include "convert_options.hpp"

namespace vrenk::convert {

/// Converts `options.input` (NetCDF) into an r2c file at `output_path`; returns what was
/// converted, for the one-line summary. Throws ConvertError on bad input.
std::string netcdf_to_r2c(const ConvertOptions& options, const std::string& output_path, bool progress);

}  // namespace vrenk::convert
