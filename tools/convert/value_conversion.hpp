#pragma once
// How the values of a NetCDF precipitation variable become millimetres: missing markers
// and the valid range, packing, the unit; and the loops that turn a step as stored into
// an r2c frame (rows from the south, columns from the west).
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "netcdf_grid.hpp"
#include "precip_units.hpp"

namespace vrenk::convert {

struct ValueConversion {
  // _FillValue (or the type's default fill) and missing_value, each as the variable's own
  // type holds it (a double 1e20 on 32-bit reals is the float 1e20), once each.
  std::vector<double> missing;
  std::optional<double> valid_min, valid_max;  // valid_range, valid_min, valid_max (as stored)
  double packing_scale = 1, packing_offset = 0;
  bool integers = false;  // stored as integers: values differ by whole packing steps
  // _Unsigned = "true" on integers of this many bits (0: none): the stored values, read as
  // signed, are taken modulo 2^bits, as CF and netCDF4-python read them.
  int unsigned_bits = 0;
  std::optional<PrecipUnit> unit;
  std::string units;            // the units attribute as written
  std::optional<double> scale;  // --scale replaces the unit

  bool is_marker(double raw) const;
  bool is_outside(double raw) const { return (valid_min && raw < *valid_min) || (valid_max && raw > *valid_max); }
  double factor(double step_seconds) const { return scale ? *scale : mm_factor(*unit, step_seconds); }
};

/// The conversion of the variable of `grid`; `--scale` replaces its unit. Throws
/// ConvertError for a unit that is not an amount or rate of precipitation.
ValueConversion value_conversion(const NetcdfGrid& grid, std::optional<double> scale);

/// What a frame held besides its values.
struct FrameCounts {
  std::size_t missing = 0;        // written as 0 (outside the valid range included)
  std::size_t outside_valid = 0;  // of them, outside the valid range
  std::size_t negative = 0;       // below 0, kept as they are
  std::size_t first_missing = 0;  // the first missing one in the file's order of cells
};

/// The r2c frame of one step from the values as stored (rows x cols, in the file's layout),
/// in mm, with `factor` for the unit and the step's length; missing values are 0.
FrameCounts convert_frame(const float* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor,
                          float* frame);
FrameCounts convert_frame(const double* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor,
                          float* frame);

/// The same step in mm as 64-bit reals, for sums and differences: `mm` gets the values in
/// r2c order and `missing` 1 where a value is missing (both rows x cols). Returns the
/// number of values outside the valid range.
std::size_t convert_to_mm(const float* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor, double* mm,
                          unsigned char* missing);
std::size_t convert_to_mm(const double* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor,
                          double* mm, unsigned char* missing);

/// Reads the values of a variable with _Unsigned = "true" (`count` values as the NetCDF
/// library gives them, signed) as the unsigned numbers they are.
void make_unsigned(const ValueConversion& c, double* values, std::size_t count);

/// The position in the file's order of cells of r2c cell `cell` (row from the south,
/// column from the west).
std::size_t file_cell(const NetcdfGrid& grid, std::size_t cell);

}  // namespace vrenk::convert
