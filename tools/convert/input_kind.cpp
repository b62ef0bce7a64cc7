/*
 * Reads up to the first eight bytes of a file and compares them with fixed signatures to sort it
 * into NetCDF, ZIP, gzip, GRIB, HDF4 or other. For the kinds that are not NetCDF,
 * not_netcdf_message builds an error that names the step giving a NetCDF file. It returns an empty
 * string for netcdf and other, so a caller can read an empty result as "go on".
 */
#include "input_kind.hpp"

#include <cstring>
#include <fstream>

namespace vrenk::convert {

InputKind input_kind(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[8] = {};
  in.read(magic, sizeof magic);
  // gcount is the number of bytes actually read. A file shorter than eight bytes, or one that
  // could not be opened (n is 0), fails every signature longer than n and falls through to other.
  const std::streamsize n = in.gcount();
  const auto starts = [&](const char* signature, std::streamsize length) {
    // Each signature is compared over its own length only, so a four-byte file holding just "GRIB"
    // still counts as grib.
    return n >= length && std::memcmp(magic, signature, static_cast<std::size_t>(length)) == 0;
  };
  // Classic NetCDF starts with "CDF" and its version byte, NetCDF-4 with the HDF5 signature.
  if (starts("CDF\x01", 4) || starts("CDF\x02", 4) || starts("CDF\x05", 4) || starts("\x89HDF\r\n\x1a\n", 8))
    return InputKind::netcdf;
  if (starts("PK\x03\x04", 4) || starts("PK\x05\x06", 4)) return InputKind::zip;
  if (starts("\x1f\x8b", 2)) return InputKind::gzip;
  if (starts("GRIB", 4)) return InputKind::grib;
  if (starts("\x0e\x03\x13\x01", 4)) return InputKind::hdf4;
  return InputKind::other;
}

std::string not_netcdf_message(InputKind kind, const std::string& path) {
  switch (kind) {
    case InputKind::zip:
      return path + ": is a ZIP archive, not NetCDF: unzip it (unzip " + path +
             ") and convert the NetCDF file it holds";
    case InputKind::gzip:
      return path + ": is compressed with gzip, not NetCDF: uncompress it (gunzip " + path + ") and convert that file";
    case InputKind::grib:
      return path + ": is a GRIB file, not NetCDF: convert it to NetCDF first (cdo -f nc4 copy " + path +
             " OUT.nc) and convert OUT.nc";
    case InputKind::hdf4:
      return path +
             ": is an HDF4 file, which the NetCDF library cannot read: convert it to NetCDF-4 first (cdo -f nc4 "
             "copy " +
             path + " OUT.nc where CDO reads it, or the product's NetCDF-4 download) and convert that file";
    case InputKind::netcdf:
    case InputKind::other:
      break;
  }
  // netcdf and other leave the switch and get the empty string, which callers take as "not one of
  // the kinds to explain".
  return {};
}

}  // namespace vrenk::convert
