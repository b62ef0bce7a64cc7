/*
 * Turns an r2c file into a CF NetCDF-4 file. It first checks the header's projection, grid size,
 * cell size and UTM zone. It then defines time, the two axes, an optional crs and the data
 * variable, and writes the coordinates from the header's origins and cell sizes. Frames stream
 * from R2cFrameReader, one record each, into the unlimited time dimension. Frames outside
 * options.start/end are skipped, and stamps that do not increase stop the run. Only after the last
 * frame, when the first kept stamp and the spacing are known, are the definitions reopened to set
 * the time units and write time and time_bnds.
 */
#include "r2c_to_netcdf.hpp"

#include <netcdf.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

#include "cf_time.hpp"
#include "convert_error.hpp"
#include "grid_axis.hpp"
#include "netcdf_file.hpp"
#include "progress_bar.hpp"
#include "r2c_frame_reader.hpp"
#include "tool_version.hpp"

namespace vrenk::convert {

namespace {

// No r2c text holds NaN, so no value of an r2c file is taken for the fill value: an r2c
// value of -9999 (a common marker elsewhere) comes back as -9999. Every value is written,
// so the fill value marks nothing in a complete file.
const float fill_value = std::numeric_limits<float>::quiet_NaN();
// Records per chunk of time and time_bnds along the time dimension, paired with 2 for the nv
// dimension of time_bnds.
constexpr std::size_t time_chunk = 1024;
// zlib level for the data variable, applied with the shuffle filter at nc_def_var_deflate below.
constexpr int deflate_level = 1;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A NetCDF name from the r2c header's name: letters, digits and '_' only.
std::string variable_name_for(const std::string& r2c_name) {
  std::string name;
  // Each character that is not a letter or digit becomes '_', so "Rain 1h" gives "Rain_1h".
  for (const char c : r2c_name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  // An empty name, or "unknown" in any case, falls back to "precipitation".
  if (name.empty() || lower(name) == "unknown") return "precipitation";
  // A leading digit gets a prefix: "1h" becomes "p_1h".
  if (std::isdigit(static_cast<unsigned char>(name[0]))) name = "p_" + name;
  return name;
}

// Semi-major axis and inverse flattening of the ellipsoids r2c headers name.
bool ellipsoid_parameters(const std::string& name, double& semi_major, double& inverse_flattening) {
  // Matching ignores case, so "WGS84" and "wgs84" give the same values; any other name returns
  // false and leaves both outputs untouched.
  const std::string n = lower(name);
  if (n == "wgs84" || n == "wgs-84" || n == "wgs 84") {
    semi_major = 6378137.0;
    inverse_flattening = 298.257223563;
  } else if (n == "grs80" || n == "nad83") {
    semi_major = 6378137.0;
    inverse_flattening = 298.257222101;
  } else if (n == "clarke1866" || n == "nad27") {
    semi_major = 6378206.4;
    inverse_flattening = 294.978698214;
  } else {
    return false;
  }
  return true;
}

// Ids of an axis's dimension, coordinate variable and NAME_bnds variable; each is -1 until
// define_axis sets it.
struct Axis {
  int dim = -1;
  int var = -1;
  int bounds = -1;
};

// Defines one grid axis in define mode: a dimension of `length`, a double coordinate variable of
// the same name with its CF attributes, and a bounds variable NAME_bnds shaped [length, nv] that
// the "bounds" attribute names.
Axis define_axis(NetcdfFile& nc, const std::string& name, std::size_t length, int nv, const char* units,
                 const char* standard_name, const char* axis, const char* long_name) {
  Axis a;
  nc.check(nc_def_dim(nc.id(), name.c_str(), length, &a.dim), "defining dimension " + name);
  nc.check(nc_def_var(nc.id(), name.c_str(), NC_DOUBLE, 1, &a.dim, &a.var), "defining variable " + name);
  nc.put_text(a.var, "units", units);
  nc.put_text(a.var, "standard_name", standard_name);
  nc.put_text(a.var, "long_name", long_name);
  nc.put_text(a.var, "axis", axis);
  nc.put_text(a.var, "bounds", name + "_bnds");
  const int dims[2] = {a.dim, nv};
  nc.check(nc_def_var(nc.id(), (name + "_bnds").c_str(), NC_DOUBLE, 2, dims, &a.bounds),
           "defining variable " + name + "_bnds");
  return a;
}

std::string hours_since(const FrameStamp& s) {
  char text[64];
  // Gives the units text from the first kept stamp's date and hour; minutes and seconds are always
  // written as 00.
  std::snprintf(text, sizeof text, "hours since %04d-%02d-%02d %02d:00:00", s.year, s.month, s.day, s.hour);
  return text;
}

}  // namespace

std::string r2c_to_netcdf(const ConvertOptions& options, const std::string& output_path, bool progress) {
  R2cFrameReader reader(options.input);
  const r2c::Header& h = reader.header();
  const std::string projection = lower(h.projection);
  // Case is ignored, so "LatLong", "latlong" and "UTM" all pass; any other projection stops here,
  // before the output file is created.
  const bool utm = projection == "utm";
  if (!utm && projection != "latlong")
    throw ConvertError(options.input + ": projection \"" + h.projection +
                       "\" cannot be written as CF coordinates: expected LatLong or UTM");
  if (h.xcount < 1 || h.ycount < 1)
    throw ConvertError(options.input + ": grid of " + std::to_string(h.xcount) + " x " + std::to_string(h.ycount) +
                       " cells: expected :xCount and :yCount of at least 1");
  // Written as !(x > 0) so that a NaN cell size is rejected too.
  if (!(h.xdelta.single() > 0) || !(h.ydelta.single() > 0))
    throw ConvertError(options.input + ": cell size " + std::to_string(h.xdelta.single()) + " x " +
                       std::to_string(h.ydelta.single()) + ": expected :xDelta and :yDelta above 0");
  if (utm && (h.zone < 1 || h.zone > 60))
    throw ConvertError(options.input + ": UTM zone " + std::to_string(h.zone) + ": expected a :Zone from 1 to 60");

  const auto rows = static_cast<std::size_t>(h.ycount);
  const auto cols = static_cast<std::size_t>(h.xcount);
  // The output file is created only once every header check has passed.
  NetcdfFile nc(output_path, NetcdfFile::Mode::create);
  const int id = nc.id();

  int time_dim = -1, nv_dim = -1, time_var = -1, time_bounds = -1;
  // Time is unlimited because how many frames are kept is known only after the start/end filter
  // has seen all of them.
  nc.check(nc_def_dim(id, "time", NC_UNLIMITED, &time_dim), "defining dimension time");
  // nv, of length 2, is shared by time_bnds and by both axis bounds variables.
  nc.check(nc_def_dim(id, "nv", 2, &nv_dim), "defining dimension nv");
  nc.check(nc_def_var(id, "time", NC_DOUBLE, 1, &time_dim, &time_var), "defining variable time");
  const int time_bounds_dims[2] = {time_dim, nv_dim};
  nc.check(nc_def_var(id, "time_bnds", NC_DOUBLE, 2, time_bounds_dims, &time_bounds), "defining variable time_bnds");
  const std::size_t time_chunks[2] = {time_chunk, 2};
  nc.check(nc_def_var_chunking(id, time_var, NC_CHUNKED, time_chunks), "chunking time");
  nc.check(nc_def_var_chunking(id, time_bounds, NC_CHUNKED, time_chunks), "chunking time_bnds");

  // UTM grids get projected y and x in metres, and LatLong grids get lat and lon in degrees; rows
  // run along y and columns along x.
  const Axis y = utm ? define_axis(nc, "y", rows, nv_dim, "m", "projection_y_coordinate", "Y", "northing")
                     : define_axis(nc, "lat", rows, nv_dim, "degrees_north", "latitude", "Y", "latitude");
  const Axis x = utm ? define_axis(nc, "x", cols, nv_dim, "m", "projection_x_coordinate", "X", "easting")
                     : define_axis(nc, "lon", cols, nv_dim, "degrees_east", "longitude", "X", "longitude");

  int crs = -1;
  if (utm) {
    nc.check(nc_def_var(id, "crs", NC_INT, 0, nullptr, &crs), "defining variable crs");
    nc.put_text(crs, "grid_mapping_name", "transverse_mercator");
    nc.put_double(crs, "scale_factor_at_central_meridian", 0.9996);
    // The zone's central meridian: zone 32 gives 32 × 6 − 183 = 9 degrees east, and zone 1 gives
    // −177.
    nc.put_double(crs, "longitude_of_central_meridian", h.zone * 6.0 - 183.0);
    nc.put_double(crs, "latitude_of_projection_origin", 0.0);
    nc.put_double(crs, "false_easting", 500000.0);
    nc.put_double(crs, "false_northing", 0.0);
    double semi_major = 0, inverse_flattening = 0;
    // Ellipsoid attributes are written only for names that ellipsoid_parameters knows; otherwise
    // the crs has none.
    if (ellipsoid_parameters(h.ellipsoid, semi_major, inverse_flattening)) {
      nc.put_double(crs, "semi_major_axis", semi_major);
      nc.put_double(crs, "inverse_flattening", inverse_flattening);
    }
    nc.put_int(crs, "utm_zone", h.zone);
  }

  // A non-empty options.variable overrides the name derived from the header.
  const std::string name = options.variable.empty() ? variable_name_for(h.name) : options.variable;
  int data = -1;
  const int data_dims[3] = {time_dim, y.dim, x.dim};
  nc.check(nc_def_var(id, name.c_str(), NC_FLOAT, 3, data_dims, &data), "defining variable " + name);
  // One chunk per frame (1 × rows × cols), so each nc_put_vara_float call in the frame loop fills
  // exactly one chunk.
  const std::size_t data_chunks[3] = {1, rows, cols};
  nc.check(nc_def_var_chunking(id, data, NC_CHUNKED, data_chunks), "chunking " + name);
  // The arguments are shuffle on and deflate on, at deflate_level.
  nc.check(nc_def_var_deflate(id, data, 1, 1, deflate_level), "compressing " + name);
  // A no_fill of 0 keeps fill mode on, with NaN as the fill value.
  nc.check(nc_def_var_fill(id, data, 0, &fill_value), "setting the fill value of " + name);
  // Each chunk is written whole, once: no cache to keep it in.
  nc.check(nc_set_var_chunk_cache(id, data, 0, 0, 0.0f), "setting the chunk cache of " + name);
  nc.put_text(data, "long_name", h.name);
  nc.put_text(data, "standard_name", "lwe_thickness_of_precipitation_amount");
  nc.put_text(data, "units", "mm");
  nc.put_text(data, "cell_methods", "time: sum");
  if (utm) nc.put_text(data, "grid_mapping", "crs");
  // The header as the r2c reader keeps it, so that the way back loses nothing it said.
  nc.put_text(data, "r2c_name", h.name);
  nc.put_text(data, "r2c_projection", h.projection);
  nc.put_text(data, "r2c_ellipsoid", h.ellipsoid);
  nc.put_int(data, "r2c_zone", h.zone);
  // A header without a unit conversion is recorded as 1.
  nc.put_float(data, "r2c_unitconversion", h.unitconversion ? h.unitconversion->single() : 1.0f);
  nc.put_float(data, "r2c_angle", h.angle.single());
  nc.put_text(data, "r2c_application", h.application);
  nc.put_text(data, "r2c_writtenby", h.writtenby);
  nc.put_text(data, "r2c_creationdate", h.creationdate);
  nc.put_text(data, "r2c_datatype", h.datatype);
  nc.put_text(data, "r2c_version", h.version);
  nc.put_text(data, "r2c_surveydate", h.surveydate);
  nc.put_text(data, "r2c_surveytime", h.surveytime);
  // Each numbered header attribute is stored as r2c_attribute_N, holding that attribute's name.
  for (const r2c::Attribute& a : h.attributes) nc.put_text(data, "r2c_attribute_" + std::to_string(a.number), a.name);

  nc.put_text(NC_GLOBAL, "Conventions", "CF-1.8");
  nc.put_text(NC_GLOBAL, "title", h.name);
  nc.put_text(NC_GLOBAL, "source", std::string("vrenk_convert ") + tools::version + " from " + options.input);
  nc.put_text(NC_GLOBAL, "comment",
              "Each value is the amount over the interval of time_bnds: for hourly frames the hour "
              "ending at the frame's time, for daily frames the 24 hours starting one hour before it.");

  // Leaves define mode, which nc_put_var_double needs before the coordinates can be written.
  nc.check(nc_enddef(id), "writing the definitions");
  // Centres and bounds from the header's own digits, not from their 32-bit values.
  const struct {
    double xorigin, yorigin, xdelta, ydelta;
  } e{h.xorigin.value(), h.yorigin.value(), h.xdelta.value(), h.ydelta.value()};
  // cell_centres and cell_bounds take each axis's origin, cell size and cell count in doubles.
  nc.check(nc_put_var_double(id, y.var, cell_centres(e.yorigin, e.ydelta, h.ycount).data()),
           "writing the y coordinate");
  nc.check(nc_put_var_double(id, y.bounds, cell_bounds(e.yorigin, e.ydelta, h.ycount).data()), "writing bounds");
  nc.check(nc_put_var_double(id, x.var, cell_centres(e.xorigin, e.xdelta, h.xcount).data()),
           "writing the x coordinate");
  nc.check(nc_put_var_double(id, x.bounds, cell_bounds(e.xorigin, e.xdelta, h.xcount).data()), "writing bounds");

  // Frames stream from the r2c reader, which reads ahead on a second thread while each
  // frame is compressed and written straight from its buffer. Only the stamps (8 bytes a
  // frame) are kept, for the time bounds, whose length (an hour or a day) is known once
  // every stamp is seen.
  std::vector<std::int64_t> stamps;
  // The bar's total is the reader's frame count, which includes frames the time filter will skip.
  tools::ProgressBar bar("r2c to NetCDF", static_cast<std::uint64_t>(reader.frame_count()), "frames", progress);
  std::uint64_t read = 0;
  // The loop ends when next() returns a frame that tests false.
  while (const R2cFrameReader::Frame frame = reader.next()) {
    // `read` counts every frame, kept or not, so messages give the frame's position in the r2c
    // file.
    bar.update(++read);
    const std::int64_t seconds = stamp_seconds(frame.stamp);
    // Frames outside options.start..options.end (both inclusive) are skipped before the order
    // check, so only kept frames must increase.
    if ((options.start && seconds < *options.start) || (options.end && seconds > *options.end)) continue;
    if (!stamps.empty() && seconds <= stamps.back())
      throw ConvertError(options.input + ": frame " + std::to_string(read) + " is stamped " + format_instant(seconds) +
                         ", not after the frame before it (" + format_instant(stamps.back()) +
                         "): expected stamps in increasing order");
    // The record index is the number of frames kept so far, so kept frames fill time from record 0
    // without gaps.
    const std::size_t start[3] = {stamps.size(), 0, 0};
    const std::size_t count[3] = {1, rows, cols};
    nc.check(nc_put_vara_float(id, data, start, count, frame.values), "writing frame " + std::to_string(read));
    stamps.push_back(seconds);
  }
  bar.finish();
  // Reached both when the r2c file has no frames and when the filter kept none.
  if (stamps.empty()) throw ConvertError(options.input + ": no frame to convert");

  // Daily frames: at least two, all a whole number of days apart. Anything else is hourly.
  bool daily = stamps.size() > 1;
  // A single frame counts as hourly. Frames all 86400 s apart, or any whole multiple of it, are
  // daily. One gap of 3600 s makes the whole file hourly.
  for (std::size_t i = 1; i < stamps.size() && daily; ++i) daily = (stamps[i] - stamps[i - 1]) % 86400 == 0;
  const std::optional<FrameStamp> first = stamp_of(stamps.front());
  {
    // Units are set after the data: only now is the first kept stamp known.
    nc.check(nc_redef(id), "reopening the definitions");
    nc.put_text(time_var, "units", hours_since(*first));
    nc.put_text(time_var, "calendar", "standard");
    nc.put_text(time_var, "standard_name", "time");
    nc.put_text(time_var, "long_name", "time");
    nc.put_text(time_var, "axis", "T");
    nc.put_text(time_var, "bounds", "time_bnds");
    nc.put_text(data, "r2c_frames", daily ? "daily" : "hourly");
    nc.check(nc_enddef(id), "writing the definitions");
  }
  std::vector<double> hours(stamps.size());
  std::vector<double> bounds(2 * stamps.size());
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    // Whole hours after the first kept stamp, by integer division: a stamp 5400 s after it gives
    // 1, not 1.5.
    hours[i] = static_cast<double>((stamps[i] - stamps.front()) / 3600);
    // An hourly frame at hour 5 gets bounds [4, 5]. A daily frame at hour 24 gets [23, 47], the 24
    // hours starting one hour before its stamp.
    bounds[2 * i] = hours[i] - 1;
    bounds[2 * i + 1] = hours[i] + (daily ? 23 : 0);
  }
  const std::size_t start[2] = {0, 0};
  const std::size_t count[2] = {stamps.size(), 2};
  // Both variables are written in one call each, from record 0 over every kept stamp.
  nc.check(nc_put_vara_double(id, time_var, start, count, hours.data()), "writing time");
  nc.check(nc_put_vara_double(id, time_bounds, start, count, bounds.data()), "writing time_bnds");
  nc.close();

  // The one-line summary: the frame count, hourly or daily, the grid as cols × rows, and the first
  // and last kept stamps.
  return std::to_string(stamps.size()) + (daily ? " daily" : " hourly") + " frames of " + std::to_string(cols) + " x " +
         std::to_string(rows) + " cells, " + format_instant(stamps.front()) + " to " + format_instant(stamps.back());
}

}  // namespace vrenk::convert
