#pragma once
// r2c to NetCDF-4 following the CF conventions, frame by frame.
#include <string>

#include "convert_options.hpp"

namespace vrenk::convert {

/// Converts `options.input` (r2c) into a NetCDF file at `output_path`; returns what
/// was converted, for the one-line summary. Throws ConvertError on bad input.
std::string r2c_to_netcdf(const ConvertOptions& options, const std::string& output_path, bool progress);

}  // namespace vrenk::convert
