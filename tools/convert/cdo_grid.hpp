#pragma once
// The CDO grid description of a vrenk grid (a pdl file's or an r2c file's), so that CDO
// puts any product onto the model's grid: cdo remapcon,model.grid product.nc out.nc.
#include <string>

namespace vrenk::convert {

/// The grid of a pdl or r2c file as CDO reads a grid description: cell centres and bounds
/// of a LatLong grid (gridtype lonlat) or of a UTM one (gridtype projection, transverse
/// Mercator). The pdl header is read by the pdl header reader of the grid library, the r2c
/// header by the r2c reader. Throws ConvertError on a file that cannot be read or another projection.
std::string cdo_grid_description(const std::string& path);

/// The description for a grid given by its lower-left corner and cell size; the values
/// are the r2c or pdl header's as written (the shortest text of the 32-bit reals they are
/// read into).
struct CdoGrid {
  std::string source;      // the file, for the description's comment
  std::string projection;  // "LatLong" or "UTM" (any case)
  std::string ellipsoid;
  int zone = 0;
  double xorigin = 0, yorigin = 0, xdelta = 0, ydelta = 0;
  int xcount = 0, ycount = 0;
};
std::string cdo_grid_description(const CdoGrid& grid);

}  // namespace vrenk::convert
