#include "netcdf_grid.hpp"

#include <netcdf.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <vector>

#include "convert_error.hpp"

namespace vrenk::convert {

namespace {

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

enum class AxisKind { unknown, latitude, longitude, projected_y, projected_x, time };

// What a coordinate variable is, from its CF attributes first and its name last.
AxisKind axis_kind(const NetcdfFile& nc, int var) {
  const std::string standard = lower(nc.text_attribute(var, "standard_name").value_or(""));
  const std::string units = lower(nc.text_attribute(var, "units").value_or(""));
  const std::string axis = lower(nc.text_attribute(var, "axis").value_or(""));
  const std::string name = lower(nc.variable_name(var));
  if (standard == "time" || axis == "t" || units.find(" since ") != std::string::npos) return AxisKind::time;
  if (standard == "latitude" || units == "degrees_north" || units == "degree_north" || units == "degrees_n" ||
      units == "degree_n")
    return AxisKind::latitude;
  if (standard == "longitude" || units == "degrees_east" || units == "degree_east" || units == "degrees_e" ||
      units == "degree_e")
    return AxisKind::longitude;
  if (standard == "projection_y_coordinate") return AxisKind::projected_y;
  if (standard == "projection_x_coordinate") return AxisKind::projected_x;
  if (name == "lat" || name == "latitude") return AxisKind::latitude;
  if (name == "lon" || name == "longitude") return AxisKind::longitude;
  if (axis == "y" || name == "y") return AxisKind::projected_y;
  if (axis == "x" || name == "x") return AxisKind::projected_x;
  return AxisKind::unknown;
}

int pick_variable(const NetcdfFile& nc, const std::string& wanted) {
  if (!wanted.empty()) {
    const int var = nc.find_variable(wanted);
    if (var < 0) throw ConvertError(nc.path() + ": no variable \"" + wanted + "\"");
    return var;
  }
  int count = 0;
  nc.check(nc_inq_nvars(nc.id(), &count), "counting the variables");
  std::vector<int> candidates;
  std::string names;
  for (int var = 0; var < count; ++var) {
    if (nc.dimensions(var).size() != 3) continue;
    candidates.push_back(var);
    names += (names.empty() ? "" : ", ") + nc.variable_name(var);
  }
  if (candidates.size() == 1) return candidates[0];
  if (candidates.empty()) throw ConvertError(nc.path() + ": no three-dimensional (time, y, x) variable");
  throw ConvertError(nc.path() + ": several three-dimensional variables (" + names + "): choose one with --var");
}

// The coordinate variable of a dimension, or a clear refusal.
int coordinate_of(const NetcdfFile& nc, const std::string& var_name, int dim) {
  const std::string dim_name = nc.dimension_name(dim);
  const int var = nc.find_variable(dim_name);
  if (var < 0 || nc.dimensions(var).size() != 1)
    throw ConvertError(nc.path() + ": variable " + var_name + ": dimension " + dim_name +
                       " has no coordinate variable: expected the cell centres in a variable " + dim_name);
  return var;
}

double epsilon_of(const NetcdfFile& nc, int var) {
  nc_type type = 0;
  nc.check(nc_inq_vartype(nc.id(), var, &type), "reading the type of " + nc.variable_name(var));
  return type == NC_DOUBLE ? DBL_EPSILON : type == NC_FLOAT ? double{FLT_EPSILON} : 0.5;
}

// The cell size of a one-cell axis, from its bounds.
double single_cell_size(const NetcdfFile& nc, int var) {
  const std::optional<std::string> bounds_name = nc.text_attribute(var, "bounds");
  if (!bounds_name) return 0;
  const int bounds = nc.find_variable(*bounds_name);
  if (bounds < 0) return 0;
  const std::vector<double> b = nc.read_axis(bounds);
  return b.size() == 2 ? std::fabs(b[1] - b[0]) : 0;
}

RegularAxis regular(const NetcdfFile& nc, const std::string& var_name, int coordinate) {
  const std::vector<double> centres = nc.read_axis(coordinate);
  std::string error;
  const std::optional<RegularAxis> axis = regular_axis(centres, single_cell_size(nc, coordinate),
                                                       spacing_tolerance(centres, epsilon_of(nc, coordinate)), error);
  if (!axis)
    throw ConvertError(nc.path() + ": variable " + var_name + ": coordinate " + nc.variable_name(coordinate) + " " +
                       error + ": expected a regular grid");
  return *axis;
}

std::string ellipsoid_from(const NetcdfFile& nc, int data, int mapping) {
  if (const auto named = nc.text_attribute(data, "r2c_ellipsoid")) return *named;
  if (mapping < 0) return "Unknown";
  const std::vector<double> a = nc.number_attribute(mapping, "semi_major_axis");
  const std::vector<double> f = nc.number_attribute(mapping, "inverse_flattening");
  if (a.size() != 1 || f.size() != 1) return "Unknown";
  if (a[0] == 6378137.0 && std::fabs(f[0] - 298.257223563) < 1e-6) return "WGS84";
  if (a[0] == 6378137.0 && std::fabs(f[0] - 298.257222101) < 1e-6) return "GRS80";
  if (std::fabs(a[0] - 6378206.4) < 1e-3 && std::fabs(f[0] - 294.978698214) < 1e-6) return "CLARKE1866";
  return "Unknown";
}

// UTM as r2c knows it: transverse Mercator on a zone's central meridian, scale 0.9996,
// false easting 500 km, northern hemisphere.
int utm_zone(const NetcdfFile& nc, const std::string& var_name, int mapping) {
  const auto number = [&](const char* name) {
    const std::vector<double> v = nc.number_attribute(mapping, name);
    return v.size() == 1 ? v[0] : NAN;
  };
  const double meridian = number("longitude_of_central_meridian");
  const double zone = (meridian + 183.0) / 6.0;
  const bool ok = std::fabs(number("scale_factor_at_central_meridian") - 0.9996) < 1e-9 &&
                  std::fabs(number("false_easting") - 500000.0) < 1e-6 && std::fabs(number("false_northing")) < 1e-6 &&
                  std::fabs(number("latitude_of_projection_origin")) < 1e-9 && zone == std::floor(zone) && zone >= 1 &&
                  zone <= 60;
  if (!ok)
    throw ConvertError(nc.path() + ": variable " + var_name + ": grid mapping " + nc.variable_name(mapping) +
                       " is a transverse Mercator projection other than a northern UTM zone: expected central "
                       "meridian 6 x zone - 183, scale factor 0.9996, false easting 500000, false northing 0");
  return static_cast<int>(zone);
}

}  // namespace

NetcdfGrid find_grid(const NetcdfFile& nc, const std::string& wanted) {
  NetcdfGrid grid;
  grid.var = pick_variable(nc, wanted);
  grid.name = nc.variable_name(grid.var);
  const std::vector<int> dims = nc.dimensions(grid.var);
  if (dims.size() != 3)
    throw ConvertError(nc.path() + ": variable " + grid.name + " has " + std::to_string(dims.size()) +
                       " dimensions: expected three, (time, y, x)");
  const int coords[3] = {coordinate_of(nc, grid.name, dims[0]), coordinate_of(nc, grid.name, dims[1]),
                         coordinate_of(nc, grid.name, dims[2])};
  const AxisKind kinds[3] = {axis_kind(nc, coords[0]), axis_kind(nc, coords[1]), axis_kind(nc, coords[2])};
  const bool geographic = kinds[1] == AxisKind::latitude && kinds[2] == AxisKind::longitude;
  const bool projected = kinds[1] == AxisKind::projected_y && kinds[2] == AxisKind::projected_x;
  if (kinds[0] != AxisKind::time || (!geographic && !projected))
    throw ConvertError(nc.path() + ": variable " + grid.name + " has dimensions (" + nc.dimension_name(dims[0]) + ", " +
                       nc.dimension_name(dims[1]) + ", " + nc.dimension_name(dims[2]) +
                       "): expected (time, lat, lon) or (time, y, x)");
  grid.time_dim = dims[0];
  grid.rows = nc.dimension_length(dims[1]);
  grid.cols = nc.dimension_length(dims[2]);
  if (grid.rows == 0 || grid.cols == 0 || grid.rows > INT32_MAX || grid.cols > INT32_MAX)
    throw ConvertError(nc.path() + ": variable " + grid.name + ": grid of " + std::to_string(grid.cols) + " x " +
                       std::to_string(grid.rows) + " cells: expected at least one cell each way");

  int mapping = -1;
  std::string mapping_name = geographic ? "latitude_longitude" : "";
  if (const auto mapping_var = nc.text_attribute(grid.var, "grid_mapping")) {
    // "crs" or, in the extended form, "crs: x y".
    const std::string first = mapping_var->substr(0, mapping_var->find_first_of(": "));
    mapping = nc.find_variable(first);
    if (mapping < 0)
      throw ConvertError(nc.path() + ": variable " + grid.name + ": grid_mapping names a variable \"" + first +
                         "\" that does not exist");
    mapping_name = nc.text_attribute(mapping, "grid_mapping_name").value_or("");
  }
  if (mapping_name == "latitude_longitude" && geographic) {
    grid.projection = "LatLong";
  } else if (mapping_name == "transverse_mercator" && projected) {
    grid.projection = "UTM";
    grid.zone = utm_zone(nc, grid.name, mapping);
  } else if (mapping_name.empty()) {
    throw ConvertError(nc.path() + ": variable " + grid.name +
                       ": projected x/y coordinates without a grid_mapping: the projection is unknown; expected "
                       "a transverse_mercator (UTM) grid mapping or latitude/longitude coordinates");
  } else {
    throw ConvertError(nc.path() + ": variable " + grid.name + ": projection \"" + mapping_name +
                       "\" cannot be written as r2c: expected latitude_longitude or transverse_mercator (UTM)");
  }
  grid.ellipsoid = ellipsoid_from(nc, grid.var, mapping);
  grid.y = regular(nc, grid.name, coords[1]);
  grid.x = regular(nc, grid.name, coords[2]);
  return grid;
}

}  // namespace vrenk::convert
