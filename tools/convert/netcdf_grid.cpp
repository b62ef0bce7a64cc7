/*
 * Finds the precipitation variable of a NetCDF file and describes its grid as r2c can hold it. The
 * description covers the dimension order, row and column counts, regular y and x axes, a
 * projection (LatLong, or UTM with its zone) and an ellipsoid. find_grid picks the variable and
 * drops the level dimension of a single-level four-dimensional field. It then checks the grid
 * mapping, finds a coordinate variable for each dimension, classifies each with axis_kind and
 * decides whether y and x are swapped. Grids that r2c cannot describe end in a ConvertError, many
 * of them naming CDO or NCO commands that produce a convertible file.
 */
#include "netcdf_grid.hpp"

#include <netcdf.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "convert_error.hpp"

namespace vrenk::convert {

namespace {

// Attribute values and names are compared lowercased, so "Degrees_North" matches "degrees_north".
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

enum class AxisKind { unknown, latitude, longitude, projected_y, projected_x, rotated, time };

// What a coordinate variable is, from its CF attributes first and its name last: fooled by
// a coordinate named lat, lon, x or y without attributes that is something else (a rotated
// pole's latitude named lat), which r2c would then place on the globe as it is.
AxisKind axis_kind(const NetcdfGroup& g, int var) {
  const std::string standard = lower(g.text_attribute(var, "standard_name").value_or(""));
  const std::string units = lower(g.text_attribute(var, "units").value_or(""));
  const std::string axis = lower(g.text_attribute(var, "axis").value_or(""));
  const std::string name = lower(g.variable_name(var));
  // The order of the tests settles conflicts. Time comes first, so units "hours since ..." make a
  // variable time whatever its name, and CF attributes come before names. Example: a variable
  // named lat with standard_name grid_latitude is rotated, not latitude.
  if (standard == "time" || axis == "t" || units.find(" since ") != std::string::npos) return AxisKind::time;
  if (standard == "grid_latitude" || standard == "grid_longitude") return AxisKind::rotated;
  if (standard == "latitude" || units == "degrees_north" || units == "degree_north" || units == "degrees_n" ||
      units == "degree_n")
    return AxisKind::latitude;
  if (standard == "longitude" || units == "degrees_east" || units == "degree_east" || units == "degrees_e" ||
      units == "degree_e")
    return AxisKind::longitude;
  if (standard == "projection_y_coordinate") return AxisKind::projected_y;
  if (standard == "projection_x_coordinate") return AxisKind::projected_x;
  // Names are consulted only after no attribute decided, and the axis attribute "x" or "y" only
  // after all of the name checks.
  if (name == "rlat" || name == "rlon") return AxisKind::rotated;
  if (name == "lat" || name == "latitude") return AxisKind::latitude;
  if (name == "lon" || name == "longitude") return AxisKind::longitude;
  if (name == "time") return AxisKind::time;
  if (axis == "y" || name == "y") return AxisKind::projected_y;
  if (axis == "x" || name == "x") return AxisKind::projected_x;
  return AxisKind::unknown;
}

// Whether a variable is laid out as a precipitation field could be: (time, y, x), or
// (time, level, y, x) of which one level is read.
bool is_field(const NetcdfGroup& g, int var) {
  const std::vector<int> dims = g.dimensions(var);
  // Only the number of dimensions is checked here; find_grid checks what they are.
  return dims.size() == 3 || dims.size() == 4;
}

// The fields of a group and of the groups below it, with their paths.
void collect_fields(const NetcdfGroup& g, std::vector<std::pair<NetcdfGroup, int>>& found,
                    std::vector<std::string>& names) {
  int count = 0;
  g.check(nc_inq_varids(g.id(), &count, nullptr), "counting the variables");
  std::vector<int> vars(static_cast<std::size_t>(count));
  if (count > 0) g.check(nc_inq_varids(g.id(), &count, vars.data()), "listing the variables");
  // The root group's path is "/" and stays so; any other group gets a trailing slash, giving names
  // such as "/Grid/precip" while root variables keep plain names.
  std::string prefix = g.group_path();
  if (prefix != "/") prefix += "/";
  for (const int var : vars)
    if (is_field(g, var)) {
      found.emplace_back(g, var);
      names.push_back(prefix == "/" ? g.variable_name(var) : prefix + g.variable_name(var));
    }
  int groups = 0;
  g.check(nc_inq_grps(g.id(), &groups, nullptr), "counting the groups");
  std::vector<int> ids(static_cast<std::size_t>(groups));
  if (groups > 0) g.check(nc_inq_grps(g.id(), &groups, ids.data()), "listing the groups");
  // Recursion is depth-first, so the names list this group's fields before those of its subgroups.
  for (const int id : ids) collect_fields(NetcdfGroup(g.path(), id), found, names);
}

std::pair<NetcdfGroup, int> pick_variable(const NetcdfFile& nc, const std::string& wanted, std::string& name) {
  // A name given with --var is taken as given even if it has the wrong number of dimensions;
  // find_grid rejects that later with its own message.
  if (!wanted.empty()) {
    const auto found = nc.find_variable_path(wanted);
    if (!found) throw ConvertError(nc.path() + ": no variable \"" + wanted + "\"");
    name = wanted;
    return *found;
  }
  std::vector<std::pair<NetcdfGroup, int>> found;
  std::vector<std::string> names;
  collect_fields(nc, found, names);
  // Without --var the choice is made only when exactly one variable has three or four dimensions;
  // none or several end in an error listing what was found.
  if (found.size() == 1) {
    name = names[0];
    return found[0];
  }
  if (found.empty()) throw ConvertError(nc.path() + ": no three-dimensional (time, y, x) variable");
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  throw ConvertError(nc.path() + ": several three-dimensional variables (" + list + "): choose one with --var");
}

double epsilon_of(const NetcdfGroup& g, int var) {
  nc_type type = 0;
  g.check(nc_inq_vartype(g.id(), var, &type), "reading the type of " + g.variable_name(var));
  // Double coordinates get DBL_EPSILON, float coordinates FLT_EPSILON, and any other type, such as
  // integers, 0.5.
  return type == NC_DOUBLE ? DBL_EPSILON : type == NC_FLOAT ? double{FLT_EPSILON} : 0.5;
}

// The cell size of a one-cell axis, from its bounds.
double single_cell_size(const NetcdfGroup& g, int var) {
  const std::optional<std::string> bounds_name = g.text_attribute(var, "bounds");
  if (!bounds_name) return 0;
  const int bounds = g.find_variable(*bounds_name);
  if (bounds < 0) return 0;
  const std::vector<double> b = g.read_axis(bounds);
  // The bounds variable gives a size only when it holds exactly two values; otherwise, or without
  // bounds, the size is 0.
  return b.size() == 2 ? std::fabs(b[1] - b[0]) : 0;
}

RegularAxis regular(const NetcdfGroup& g, const std::string& var_name, int coordinate) {
  const std::vector<double> centres = g.read_axis(coordinate);
  std::string error;
  const double epsilon = epsilon_of(g, coordinate);
  // The last argument says whether the coordinate is stored as float, told apart by the epsilon
  // just chosen.
  const std::optional<RegularAxis> axis =
      regular_axis(centres, single_cell_size(g, coordinate), spacing_tolerance(centres, epsilon), error,
                   epsilon == double{FLT_EPSILON});
  if (!axis)
    throw ConvertError(g.path() + ": variable " + var_name + ": coordinate " + g.variable_name(coordinate) + " " +
                       error + ": expected a regular grid");
  return *axis;
}

std::string ellipsoid_from(const NetcdfGroup& g, int data, const NetcdfGroup& mg, int mapping) {
  // An r2c_ellipsoid attribute on the data variable takes precedence over anything the grid
  // mapping says.
  if (const auto named = g.text_attribute(data, "r2c_ellipsoid")) return *named;
  if (mapping < 0) return "Unknown";
  const std::vector<double> a = mg.number_attribute(mapping, "semi_major_axis");
  const std::vector<double> f = mg.number_attribute(mapping, "inverse_flattening");
  if (a.size() != 1 || f.size() != 1) return "Unknown";
  // The semi-major axis is compared exactly and the inverse flattening within 1e-6. Anything else,
  // or an attribute missing or holding several values, gives Unknown.
  if (a[0] == 6378137.0 && std::fabs(f[0] - 298.257223563) < 1e-6) return "WGS84";
  if (a[0] == 6378137.0 && std::fabs(f[0] - 298.257222101) < 1e-6) return "GRS80";
  if (std::fabs(a[0] - 6378206.4) < 1e-3 && std::fabs(f[0] - 294.978698214) < 1e-6) return "CLARKE1866";
  return "Unknown";
}

// UTM as r2c knows it: transverse Mercator on a zone's central meridian, scale 0.9996,
// false easting 500 km, northern hemisphere.
int utm_zone(const NetcdfGroup& mg, const std::string& var_name, int mapping, const std::string& input) {
  const auto number = [&](const char* name) {
    const std::vector<double> v = mg.number_attribute(mapping, name);
    // A missing or multi-valued attribute gives NaN; every comparison with NaN is false, so ok
    // becomes false.
    return v.size() == 1 ? v[0] : NAN;
  };
  const double meridian = number("longitude_of_central_meridian");
  // Example: a central meridian of -123 gives (-123 + 183) / 6 = 10, zone 10. A meridian between
  // zone centres gives a fraction and is rejected below.
  const double zone = (meridian + 183.0) / 6.0;
  const bool ok = std::fabs(number("scale_factor_at_central_meridian") - 0.9996) < 1e-9 &&
                  std::fabs(number("false_easting") - 500000.0) < 1e-6 && std::fabs(number("false_northing")) < 1e-6 &&
                  std::fabs(number("latitude_of_projection_origin")) < 1e-9 && zone == std::floor(zone) && zone >= 1 &&
                  zone <= 60;
  if (!ok)
    throw ConvertError(mg.path() + ": variable " + var_name + ": grid mapping " + mg.variable_name(mapping) +
                       " is a transverse Mercator projection other than a northern UTM zone: expected central "
                       "meridian 6 x zone - 183, scale factor 0.9996, false easting 500000, false northing 0; " +
                       remap_hint(input));
  return static_cast<int>(zone);
}

// A variable of the group dimensioned (y, x) like the field, taken for its latitude or
// longitude; -1 when there is none.
int two_dimensional(const NetcdfGroup& g, const std::vector<int>& dims, AxisKind wanted) {
  int count = 0;
  g.check(nc_inq_varids(g.id(), &count, nullptr), "counting the variables");
  std::vector<int> vars(static_cast<std::size_t>(count));
  if (count > 0) g.check(nc_inq_varids(g.id(), &count, vars.data()), "listing the variables");
  for (const int v : vars) {
    const std::vector<int> d = g.dimensions(v);
    // The candidate must have exactly the field's y and x dimensions in the same order, and
    // axis_kind must classify it as wanted; a (x, y) variable does not match.
    if (d.size() == 2 && d[0] == dims[1] && d[1] == dims[2] && axis_kind(g, v) == wanted) return v;
  }
  return -1;
}

// Why a field whose dimension `missing` has no coordinate variable cannot be written as
// r2c, and the CDO steps that put it onto the model's grid: with the two-dimensional
// latitude and longitude that wgrib2 writes for Stage IV and MRMS, CDO needs them named in
// the field's `coordinates` and, for conservative remapping, cell corners.
std::string without_coordinates(const NetcdfGroup& g, int var, const std::string& var_name,
                                const std::vector<int>& dims, std::size_t missing, const std::string& input) {
  // missing is 1 or 2, the grid dimension for which find_coordinate found nothing.
  const std::string dim = g.dimension_name(dims[missing]);
  const int lat = two_dimensional(g, dims, AxisKind::latitude);
  const int lon = two_dimensional(g, dims, AxisKind::longitude);
  if (lat < 0 || lon < 0)
    return "is on a grid without coordinates of its own along " + dim + " (no variable " + dim +
           " of cell centres: a projected or curvilinear grid), which r2c cannot describe: " + remap_hint(input);
  const std::string lat_name = g.variable_name(lat), lon_name = g.variable_name(lon);
  const std::string named = g.text_attribute(var, "coordinates").value_or("");
  const auto names = [&](const std::string& name) {
    // The coordinates attribute is searched as space-separated words. Padding both sides with
    // spaces lets a name match at the start or end, but not "lat" inside "lat_bnds".
    return (" " + named + " ").find(" " + name + " ") != std::string::npos;
  };
  std::string steps = "vrenk_convert --cdo-grid basin/GRID.pdl > model.grid; ";
  std::string remapped = input;
  // If the field's coordinates attribute does not already name both variables, an ncatted step
  // writes it into a copy, and the remap step then reads that copy.
  if (!names(lat_name) || !names(lon_name)) {
    steps += "ncatted -O -a coordinates," + var_name + ",o,c,\"" + lat_name + " " + lon_name + "\" " + input +
             " with_coordinates.nc; ";
    remapped = "with_coordinates.nc";
  }
  // remapcon is suggested only when both latitude and longitude carry a bounds attribute;
  // otherwise remapbil, with the reason appended.
  const bool corners = g.text_attribute(lat, "bounds") && g.text_attribute(lon, "bounds");
  steps += std::string("cdo ") + (corners ? "remapcon" : "remapbil") + ",model.grid " + remapped + " remapped.nc";
  return "has no coordinate variable " + dim + ": its cells are placed by the two-dimensional " + lat_name + " and " +
         lon_name +
         " (a projected or curvilinear grid, as wgrib2 writes Stage IV and MRMS), which r2c "
         "cannot describe: put it onto the model's grid with CDO first (" +
         steps + ") and convert remapped.nc" +
         (corners ? "" : " (remapbil: the file gives no cell corners, which cdo remapcon needs)");
}

}  // namespace

// Shared tail of the many errors for grids r2c cannot hold, telling how to regrid with CDO onto
// the model's grid.
std::string remap_hint(const std::string& input) {
  return "put it onto the model's grid with CDO first (vrenk_convert --cdo-grid basin/GRID.pdl > model.grid; "
         "cdo remapcon,model.grid " +
         input + " remapped.nc) and convert remapped.nc";
}

NetcdfGrid find_grid(const NetcdfFile& nc, const std::string& wanted) {
  NetcdfGrid grid;
  const auto [group, var] = pick_variable(nc, wanted, grid.name);
  grid.group = group;
  grid.var = var;
  const NetcdfGroup& g = grid.group;
  const std::string& input = nc.path();
  const std::string where = input + ": variable " + grid.name;
  std::vector<int> dims = g.dimensions(var);
  // A four-dimensional field is accepted only when its second dimension has length 1. That
  // dimension is removed from dims, and single_level tells the step reader to read
  // four-dimensional slices.
  if (dims.size() == 4) {
    const std::size_t levels = g.dimension_length(dims[1]);
    if (levels != 1)
      throw ConvertError(where + " has four dimensions (" + g.dimension_name(dims[0]) + ", " +
                         g.dimension_name(dims[1]) + ", " + g.dimension_name(dims[2]) + ", " +
                         g.dimension_name(dims[3]) + ") with " + std::to_string(levels) + " " +
                         g.dimension_name(dims[1]) + " values: expected one (select it first, e.g. ncks -d " +
                         g.dimension_name(dims[1]) + ",0 " + input + " one.nc)");
    grid.single_level = true;
    dims.erase(dims.begin() + 1);
  }
  if (dims.size() != 3)
    throw ConvertError(where + " has " + std::to_string(dims.size()) + " dimensions: expected three, (time, y, x)");
  std::string dim_list = g.dimension_name(dims[0]);
  dim_list.insert(0, 1, '(');
  dim_list += ", " + g.dimension_name(dims[1]) + ", " + g.dimension_name(dims[2]) + ")";

  // The projection first: a grid that r2c cannot describe gets the way onto the model's.
  NetcdfGroup mapping_group = g;
  int mapping = -1;
  std::string mapping_name;
  if (const auto mapping_var = g.text_attribute(var, "grid_mapping")) {
    // "crs" or, in the extended form, "crs: x y".
    const std::string first = mapping_var->substr(0, mapping_var->find_first_of(": "));
    int probe = g.find_variable(first);
    // The mapping variable is looked up first in the field's own group, then as a path from the
    // root, whose group is kept for reading its attributes.
    if (probe < 0) {
      if (const auto up = nc.find_variable_path(first)) {
        mapping_group = up->first;
        probe = up->second;
      }
    }
    if (probe < 0) throw ConvertError(where + ": grid_mapping names a variable \"" + first + "\" that does not exist");
    mapping = probe;
    mapping_name = mapping_group.text_attribute(mapping, "grid_mapping_name").value_or("");
    // A mapping whose grid_mapping_name is absent reads as an empty name and fails the test below,
    // like any name other than the two accepted.
    if (mapping_name == "rotated_latitude_longitude")
      throw ConvertError(where + " is on a rotated-pole grid, which r2c cannot describe: " + remap_hint(input));
    if (mapping_name != "latitude_longitude" && mapping_name != "transverse_mercator")
      throw ConvertError(where + ": projection \"" + mapping_name +
                         "\" cannot be written as r2c: expected latitude_longitude or transverse_mercator (UTM); " +
                         remap_hint(input));
  }

  std::optional<std::pair<NetcdfGroup, int>> coords[3];
  // Each dimension's coordinate is searched from the field's group upward through its parents.
  for (std::size_t i = 0; i < 3; ++i) coords[i] = g.find_coordinate(dims[i]);
  if (!coords[0])
    throw ConvertError(where + ": its first dimension " + g.dimension_name(dims[0]) +
                       " has no coordinate variable: expected the times in a variable " + g.dimension_name(dims[0]) +
                       " with units \"UNIT since DATE\"");
  // A grid dimension without a coordinate variable: the grid's places are given otherwise
  // (two-dimensional latitude and longitude, as wgrib2 writes Stage IV and MRMS, or a
  // curvilinear grid), or not at all; either way r2c cannot describe it, and CDO can put
  // the field onto the model's grid.
  for (std::size_t i = 1; i < 3; ++i)
    if (!coords[i]) throw ConvertError(where + " " + without_coordinates(g, var, grid.name, dims, i, input));
  const auto kind = [&](std::size_t i) { return axis_kind(coords[i]->first, coords[i]->second); };
  const AxisKind kinds[3] = {kind(0), kind(1), kind(2)};
  {
    const NetcdfGroup& tg = coords[0]->first;
    // Without units a time coordinate can only be classed as time by name or attributes, so an
    // unknown first coordinate without units gets this more helpful error.
    if ((kinds[0] == AxisKind::time || kinds[0] == AxisKind::unknown) && !tg.text_attribute(coords[0]->second, "units"))
      throw ConvertError(where + ": time coordinate " + tg.variable_name(coords[0]->second) +
                         " has no units: expected \"UNIT since DATE\" (set them, e.g. ncatted -a units," +
                         tg.variable_name(coords[0]->second) + ",o,c,\"hours since 1970-01-01 00:00:00\" " + input +
                         ")");
  }
  if (kinds[1] == AxisKind::rotated || kinds[2] == AxisKind::rotated)
    throw ConvertError(where + " is on a rotated-pole grid, which r2c cannot describe: " + remap_hint(input));
  const auto geographic = [](AxisKind a, AxisKind b) { return a == AxisKind::latitude && b == AxisKind::longitude; };
  const auto projected = [](AxisKind a, AxisKind b) {
    return a == AxisKind::projected_y && b == AxisKind::projected_x;
  };
  // transposed is true for (time, lon, lat) or (time, x, y), and y_at and x_at then point at the
  // swapped dimensions. Example: (time, lon, lat) gives kinds longitude and latitude at 1 and 2,
  // so y_at is 2 and x_at is 1.
  grid.transposed = geographic(kinds[2], kinds[1]) || projected(kinds[2], kinds[1]);
  const std::size_t y_at = grid.transposed ? 2 : 1, x_at = grid.transposed ? 1 : 2;
  const bool is_geographic = geographic(kinds[y_at], kinds[x_at]);
  const bool is_projected = projected(kinds[y_at], kinds[x_at]);
  // This also rejects mixed pairs such as latitude with projected x, and any unknown axis.
  if (kinds[0] != AxisKind::time || (!is_geographic && !is_projected))
    throw ConvertError(where + " has dimensions " + dim_list +
                       ": expected (time, lat, lon), (time, lon, lat) or "
                       "(time, y, x)");
  grid.time_dim = dims[0];
  grid.rows = g.dimension_length(dims[y_at]);
  grid.cols = g.dimension_length(dims[x_at]);
  // Grids with no cells, or more cells either way than fit a 32-bit signed int, are rejected.
  if (grid.rows == 0 || grid.cols == 0 || grid.rows > INT32_MAX || grid.cols > INT32_MAX)
    throw ConvertError(where + ": grid of " + std::to_string(grid.cols) + " x " + std::to_string(grid.rows) +
                       " cells: expected at least one cell each way");

  // A geographic grid needs no mapping or latitude_longitude. A projected grid needs
  // transverse_mercator, and its zone is checked. Any other pairing, such as latitude and
  // longitude with transverse_mercator, is a mismatch.
  if (is_geographic && (mapping_name.empty() || mapping_name == "latitude_longitude")) {
    grid.projection = "LatLong";
  } else if (is_projected && mapping_name == "transverse_mercator") {
    grid.projection = "UTM";
    grid.zone = utm_zone(mapping_group, grid.name, mapping, input);
  } else if (is_projected && mapping_name.empty()) {
    throw ConvertError(where +
                       ": projected x/y coordinates without a grid_mapping: the projection is unknown; expected "
                       "a transverse_mercator (UTM) grid mapping or latitude/longitude coordinates; " +
                       remap_hint(input));
  } else {
    throw ConvertError(where + ": projection \"" + mapping_name + "\" does not match its coordinates " + dim_list);
  }
  // The ellipsoid is read through mapping_group, since the mapping variable may live in another
  // group than the field.
  grid.ellipsoid = ellipsoid_from(g, var, mapping_group, mapping);
  grid.y = regular(coords[y_at]->first, grid.name, coords[y_at]->second);
  grid.x = regular(coords[x_at]->first, grid.name, coords[x_at]->second);
  // Longitudes from 0 to 360 (ERA5): a grid wholly east of 180 is the same place west of
  // Greenwich, where the model's grid has it.
  if (is_geographic && grid.x.origin >= 180.0) grid.x.origin -= 360.0;
  return grid;
}

}  // namespace vrenk::convert
