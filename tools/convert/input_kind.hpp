#pragma once
// What an input file is, from its first bytes: NetCDF (classic or NetCDF-4/HDF5), or one
// of the other kinds that precipitation downloads come as, which are not read here.
#include <string>

namespace vrenk::convert {

enum class InputKind { netcdf, zip, gzip, grib, hdf4, other };

/// The kind of the file at `path` (`other` for text such as r2c, or a file too short).
InputKind input_kind(const std::string& path);

/// For a kind that is not read here, "PATH: is ...: what to do" naming the step that
/// gives a NetCDF file; empty for NetCDF and other files.
std::string not_netcdf_message(InputKind kind, const std::string& path);

}  // namespace vrenk::convert
