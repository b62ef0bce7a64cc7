#include "netcdf_to_r2c.hpp"

#include <netcdf.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "cf_time.hpp"
#include "convert_error.hpp"
#include "netcdf_grid.hpp"
#include "precip_units.hpp"
#include "progress_bar.hpp"
#include "r2c_frame_writer.hpp"
#include "time_steps.hpp"
#include "value_layout_choice.hpp"

namespace vrenk::convert {

namespace {

// How raw values become millimetres: missing markers, packing, and the unit.
struct ValueConversion {
  std::vector<double> missing;  // _FillValue (or the type's default fill) and missing_value
  double packing_scale = 1, packing_offset = 0;
  std::optional<PrecipUnit> unit;
  std::optional<double> scale;  // --scale replaces the unit

  bool is_missing(double raw) const {
    if (!std::isfinite(raw)) return true;
    for (const double m : missing)
      if (raw == m) return true;
    return false;
  }
  double factor(double step_seconds) const { return scale ? *scale : mm_factor(*unit, step_seconds); }
};

double default_fill(nc_type type) {
  switch (type) {
    case NC_BYTE: return NC_FILL_BYTE;
    case NC_UBYTE: return NC_FILL_UBYTE;
    case NC_SHORT: return NC_FILL_SHORT;
    case NC_USHORT: return NC_FILL_USHORT;
    case NC_INT: return NC_FILL_INT;
    case NC_UINT: return NC_FILL_UINT;
    case NC_FLOAT: return static_cast<double>(NC_FILL_FLOAT);
    default: return NC_FILL_DOUBLE;
  }
}

ValueConversion value_conversion(const NetcdfFile& nc, const NetcdfGrid& grid, const ConvertOptions& options,
                                 const std::vector<TimeStep>& steps) {
  ValueConversion c;
  const std::string where = nc.path() + ": variable " + grid.name;
  nc_type type = 0;
  nc.check(nc_inq_vartype(nc.id(), grid.var, &type), "reading the type of " + grid.name);
  std::vector<double> fill = nc.number_attribute(grid.var, "_FillValue");
  c.missing = fill.empty() ? std::vector<double>{default_fill(type)} : fill;
  for (const double m : nc.number_attribute(grid.var, "missing_value")) c.missing.push_back(m);
  if (const auto v = nc.number_attribute(grid.var, "scale_factor"); v.size() == 1) c.packing_scale = v[0];
  if (const auto v = nc.number_attribute(grid.var, "add_offset"); v.size() == 1) c.packing_offset = v[0];
  c.scale = options.scale;
  if (c.scale) return c;
  const std::optional<std::string> units = nc.text_attribute(grid.var, "units");
  if (!units)
    throw ConvertError(where + " has no units: expected mm, m or kg m-2 (or a rate per second or hour), "
                       "or give --scale FACTOR");
  c.unit = parse_precip_unit(*units);
  if (!c.unit)
    throw ConvertError(where + ": unit \"" + *units +
                       "\" is not a precipitation amount: expected mm, m or kg m-2 (or a rate per second or hour), "
                       "or give --scale FACTOR");
  if (c.unit->rate_seconds > 0)
    for (const TimeStep& step : steps)
      if (!(step.step_seconds > 0))
        throw ConvertError(where + ": unit \"" + *units +
                           "\" is a rate, but the length of the time steps is unknown: expected time bounds or "
                           "at least two time steps");
  return c;
}

// The r2c frame of one step: rows from the lowest y up, columns from the lowest x, in mm;
// returns the number of missing values (written as 0).
std::size_t convert_frame(const std::vector<double>& raw, const NetcdfGrid& grid, const ValueConversion& c,
                          double factor, std::vector<float>& frame, std::size_t& first_missing) {
  std::size_t missing = 0;
  const std::size_t rows = grid.rows, cols = grid.cols;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t source_row = grid.y.descending ? rows - 1 - r : r;
    const double* in = raw.data() + source_row * cols;
    float* out = frame.data() + r * cols;
    for (std::size_t col = 0; col < cols; ++col) {
      const std::size_t source_col = grid.x.descending ? cols - 1 - col : col;
      const double value = in[source_col];
      if (c.is_missing(value)) {
        if (missing++ == 0) first_missing = source_row * cols + source_col;
        out[col] = 0.0f;
      } else {
        out[col] = static_cast<float>((value * c.packing_scale + c.packing_offset) * factor);
      }
    }
  }
  return missing;
}

}  // namespace

std::string netcdf_to_r2c(const ConvertOptions& options, const std::string& output_path, bool progress) {
  NetcdfFile nc(options.input, NetcdfFile::Mode::read);
  const NetcdfGrid grid = find_grid(nc, options.variable);
  const std::vector<TimeStep> steps = time_steps(nc, grid.time_dim, options.start, options.end);
  if (steps.empty())
    throw ConvertError(nc.path() + ": variable " + grid.name + ": no time step to convert" +
                       (options.start || options.end ? " between --start and --end" : ""));
  const ValueConversion conversion = value_conversion(nc, grid, options, steps);

  const std::size_t cells = grid.rows * grid.cols;
  std::vector<double> raw(cells);
  std::vector<float> frame(cells);
  const auto read_step = [&](const TimeStep& step) {
    const std::size_t start[3] = {step.index, 0, 0};
    const std::size_t count[3] = {1, grid.rows, grid.cols};
    nc.check(nc_get_vara_double(nc.id(), grid.var, start, count, raw.data()),
             "reading variable " + grid.name + " at time step " + std::to_string(step.index + 1));
  };

  // First pass: missing values and the layout that gives every value back; nothing is
  // written, so a refused file leaves nothing behind.
  tools::ProgressBar scan("scanning NetCDF", steps.size(), "steps", progress);
  ValueLayoutChoice layout;
  std::size_t missing = 0;
  for (std::size_t s = 0; s < steps.size(); ++s) {
    read_step(steps[s]);
    std::size_t first_missing = 0;
    const std::size_t here = convert_frame(raw, grid, conversion, conversion.factor(steps[s].step_seconds), frame,
                                           first_missing);
    if (here > 0 && options.strict)
      throw ConvertError(nc.path() + ": variable " + grid.name + ": time step " + std::to_string(steps[s].index + 1) +
                         " (" + format_instant(steps[s].stamp) + ") has " + std::to_string(here) +
                         " missing values, the first at row " + std::to_string(first_missing / grid.cols + 1) +
                         ", column " + std::to_string(first_missing % grid.cols + 1) +
                         " of the file: expected none with --strict");
    missing += here;
    for (const float v : frame) layout.add(v);
    scan.update(s + 1);
  }
  scan.finish();

  R2cHeaderFields header;
  header.writtenby = nc.text_attribute(grid.var, "r2c_writtenby").value_or("vrenk_convert");
  header.name = nc.text_attribute(grid.var, "r2c_name").value_or(grid.name);
  header.projection = grid.projection;
  header.ellipsoid = grid.ellipsoid;
  header.zone = grid.zone;
  header.sourcefile = std::filesystem::path(options.input).filename().string();
  if (const auto v = nc.number_attribute(grid.var, "r2c_unitconversion"); v.size() == 1)
    header.unitconversion = static_cast<float>(v[0]);
  header.xorigin = static_cast<float>(grid.x.origin);
  header.yorigin = static_cast<float>(grid.y.origin);
  header.xdelta = static_cast<float>(grid.x.delta);
  header.ydelta = static_cast<float>(grid.y.delta);
  header.xcount = static_cast<std::int32_t>(grid.cols);
  header.ycount = static_cast<std::int32_t>(grid.rows);

  R2cFrameWriter writer(output_path, header);
  const std::int32_t format_no = layout.format_no();
  tools::ProgressBar bar("NetCDF to r2c", steps.size(), "frames", progress);
  for (std::size_t s = 0; s < steps.size(); ++s) {
    read_step(steps[s]);
    std::size_t first_missing = 0;
    convert_frame(raw, grid, conversion, conversion.factor(steps[s].step_seconds), frame, first_missing);
    writer.write(*stamp_of(steps[s].stamp), frame.data(), format_no);
    bar.update(s + 1);
  }
  bar.finish();
  writer.close();

  return std::to_string(steps.size()) + " frames of " + std::to_string(grid.cols) + " x " +
         std::to_string(grid.rows) + " cells from " + grid.name + ", " + format_instant(steps.front().stamp) + " to " +
         format_instant(steps.back().stamp) + ", values with " + layout.describe() + ", " + std::to_string(missing) +
         " missing values written as 0";
}

}  // namespace vrenk::convert
