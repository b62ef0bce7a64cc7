/*
 * Turns a NetCDF variable's raw values into r2c millimetres. value_conversion reads the variable's
 * attributes once into a ValueConversion: the stored type, _Unsigned, the fill and missing_value
 * markers as that type holds them, the packing scale and offset, the valid range, and the unit
 * unless a scale is given. convert_frame and convert_to_mm take each frame in the file's order and
 * reorder it into r2c rows and columns through source_index. They compute value × (packing_scale ×
 * factor) + packing_offset × factor and give missing cells 0, counting them.
 */
#include "value_conversion.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert_error.hpp"

namespace vrenk::convert {

namespace {

std::string lower_case(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// The netCDF library's default fill for each listed type, used as the marker when a variable has
// no _FillValue; any other type gets NC_FILL_DOUBLE.
double default_fill(nc_type type) {
  switch (type) {
    case NC_BYTE:
      return NC_FILL_BYTE;
    case NC_UBYTE:
      return NC_FILL_UBYTE;
    case NC_SHORT:
      return NC_FILL_SHORT;
    case NC_USHORT:
      return NC_FILL_USHORT;
    case NC_INT:
      return NC_FILL_INT;
    case NC_UINT:
      return NC_FILL_UINT;
    case NC_FLOAT:
      return static_cast<double>(NC_FILL_FLOAT);
    default:
      return NC_FILL_DOUBLE;
  }
}

// Width of a signed integer type, used as unsigned_bits when _Unsigned is "true"; for any other
// type it is 0, which leaves unsigned handling off.
int integer_bits(nc_type type) {
  switch (type) {
    case NC_BYTE:
      return 8;
    case NC_SHORT:
      return 16;
    case NC_INT:
      return 32;
    case NC_INT64:
      return 64;
    default:
      return 0;
  }
}

// A stored number given by an attribute (of whatever type it was written in) as the
// variable's own type holds it; nothing when that type cannot hold it, so that no value
// of the variable can equal it.
std::optional<double> as_stored(double value, nc_type type, int unsigned_bits) {
  if (!std::isfinite(value)) return value;  // NaN and infinities are missing anyway
  if (type == NC_DOUBLE) return value;
  if (type == NC_FLOAT) {
    // A value beyond the float range cannot be stored in a float variable, so none of its values
    // could match it.
    if (!(std::fabs(value) <= FLT_MAX)) return std::nullopt;
    // Rounds through float, so a double attribute of 0.1 on a float variable matches the float
    // nearest 0.1.
    return static_cast<double>(static_cast<float>(value));
  }
  // Integer types hold no fractions, so 1.5 gives nothing.
  if (value != std::floor(value)) return std::nullopt;
  // With _Unsigned, a negative marker is read as its unsigned pattern: −1 with 8 bits becomes 255.
  if (unsigned_bits > 0 && value < 0) value += std::ldexp(1.0, unsigned_bits);
  return value;
}

// The first columns of a row of 32-bit reals as the loop in convert_rows converts them,
// four at a time; returns how many, with the missing ones added to `missing` and those
// below 0 to `negative`.
std::size_t convert_row_sse2(const float* in, std::size_t cols, double fill, double scale, double offset, float* out,
                             std::size_t& missing, std::size_t& negative) {
  std::size_t col = 0;
#if defined(__SSE2__)
  static constexpr unsigned char ones[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  const __m128 zero = _mm_setzero_ps();
  // With scale 1 and offset 0 the math stays in 32 bits, four columns per step.
  if (scale == 1.0 && offset == 0.0) {
    // Millimetres as stored: the value itself (plus 0, which makes -0 +0, as the sum in 64
    // bits does). The fill value matches only if it is a 32-bit real; NaN matches nothing.
    const bool fill_is_32_bit = std::fabs(fill) <= FLT_MAX && static_cast<double>(static_cast<float>(fill)) == fill;
    const __m128 fill4 = _mm_set1_ps(fill_is_32_bit ? static_cast<float>(fill) : std::nanf(""));
    const __m128 largest = _mm_set1_ps(FLT_MAX);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    for (; col + 4 <= cols; col += 4) {
      const __m128 v = _mm_loadu_ps(in + col);
      // A lane is bad if it equals the fill, or if its magnitude (sign bit cleared) is not ≤
      // FLT_MAX; that catches infinities, and NaN because its compare is unordered.
      const __m128 bad = _mm_or_ps(_mm_cmpeq_ps(v, fill4), _mm_cmpnle_ps(_mm_and_ps(v, magnitude), largest));
      // andnot zeroes the bad lanes, so missing cells come out as 0 and are never counted as
      // negative.
      const __m128 value = _mm_andnot_ps(bad, _mm_add_ps(v, zero));
      _mm_storeu_ps(out + col, value);
      missing += ones[_mm_movemask_ps(bad)];
      negative += ones[_mm_movemask_ps(_mm_cmplt_ps(value, zero))];
    }
    return col;
  }
  // Otherwise each group of four is widened into two pairs of doubles, so the fill test and value
  // × scale + offset run in 64 bits like the scalar loop.
  const __m128d fill2 = _mm_set1_pd(fill), scale2 = _mm_set1_pd(scale), offset2 = _mm_set1_pd(offset);
  const __m128d largest = _mm_set1_pd(DBL_MAX);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  for (; col + 4 <= cols; col += 4) {
    const __m128 raw = _mm_loadu_ps(in + col);
    __m128d bad[2], value[2];
    for (int half = 0; half < 2; ++half) {
      const __m128d v = _mm_cvtps_pd(half == 0 ? raw : _mm_movehl_ps(raw, raw));
      // value == fill, or not finite: !(|value| <= DBL_MAX)
      bad[half] = _mm_or_pd(_mm_cmpeq_pd(v, fill2), _mm_cmpnle_pd(_mm_and_pd(v, magnitude), largest));
      value[half] = _mm_add_pd(_mm_mul_pd(v, scale2), offset2);
    }
    // Each 64-bit compare mask is all ones or all zeros, so taking 32-bit elements 0 and 2 of each
    // packs the four results into one mask in column order.
    const __m128 bad4 = _mm_shuffle_ps(_mm_castpd_ps(bad[0]), _mm_castpd_ps(bad[1]), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 converted =
        _mm_andnot_ps(bad4, _mm_movelh_ps(_mm_cvtpd_ps(value[0]), _mm_cvtpd_ps(value[1])));  // 0 where missing
    _mm_storeu_ps(out + col, converted);
    missing += ones[_mm_movemask_ps(bad4)];
    negative += ones[_mm_movemask_ps(_mm_cmplt_ps(converted, zero))];
  }
#else
  (void)in, (void)cols, (void)fill, (void)scale, (void)offset, (void)out, (void)missing, (void)negative;
#endif
  // Without SSE2 this returns 0, and the scalar loop converts the whole row.
  return col;
}

// Where the value of r2c cell (r, c) is in the file's order.
inline std::size_t source_index(const NetcdfGrid& g, std::size_t r, std::size_t c) {
  // Descending axes are mirrored: with 3 rows and y descending, r2c row 0 reads file row 2.
  const std::size_t sy = g.y.descending ? g.rows - 1 - r : r;
  const std::size_t sx = g.x.descending ? g.cols - 1 - c : c;
  // Transposed data is stored x-major, so each x value selects a block of `rows` values.
  return g.transposed ? sx * g.rows + sy : sy * g.cols + sx;
}

template <typename Raw>
FrameCounts convert_rows(const Raw* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor,
                         float* frame) {
  FrameCounts counts;
  const std::size_t rows = grid.rows, cols = grid.cols;
  // The factor is folded into both packing terms, so each value needs one multiply and one add.
  const double scale = c.packing_scale * factor;
  const double offset = c.packing_offset * factor;
  const double fill = c.missing.front();
  // The plain path needs one marker and no valid range. It also needs x ascending and the data not
  // transposed, so that a row is contiguous in the file; a descending y only changes which row
  // start source_index picks.
  const bool plain = c.missing.size() == 1 && !c.valid_min && !c.valid_max && !grid.x.descending && !grid.transposed;
  bool any_missing = false;
  for (std::size_t r = 0; r < rows; ++r) {
    float* out = frame + r * cols;
    std::size_t here = 0;
    if (plain) {
      // The common case, without branches: a product's only marker is its fill value.
      const Raw* in = raw + source_index(grid, r, 0);
      std::size_t col = 0;
      if constexpr (std::is_same_v<Raw, float>)
        col = convert_row_sse2(in, cols, fill, scale, offset, out, here, counts.negative);
      for (; col < cols; ++col) {
        const double value = static_cast<double>(in[col]);
        // The same test as the SIMD path, in 64 bits: the fill, or a non-finite value.
        const bool bad = value == fill || !(std::fabs(value) <= DBL_MAX);
        out[col] = bad ? 0.0f : static_cast<float>(value * scale + offset);
        here += bad;
        counts.negative += out[col] < 0.0f;
      }
    } else {
      for (std::size_t col = 0; col < cols; ++col) {
        const double value = static_cast<double>(raw[source_index(grid, r, col)]);
        const bool outside = c.is_outside(value);
        const bool bad = outside || c.is_marker(value);
        out[col] = bad ? 0.0f : static_cast<float>(value * scale + offset);
        here += bad;
        // outside_valid counts only values outside the range that are not also markers.
        counts.outside_valid += outside && !c.is_marker(value);
        counts.negative += out[col] < 0.0f;
      }
    }
    counts.missing += here;
    any_missing = any_missing || here > 0;
  }
  // Runs only when some row had a missing cell, scanning the raw buffer in the file's order.
  if (any_missing) {
    // Where the first one is in the file's order of cells, for the message (rare).
    std::size_t first = SIZE_MAX;
    for (std::size_t i = 0; i < rows * cols; ++i) {
      const double value = static_cast<double>(raw[i]);
      if (c.is_marker(value) || c.is_outside(value)) {
        first = i;
        break;
      }
    }
    // Stays SIZE_MAX if the scan finds no such cell.
    counts.first_missing = first;
  }
  return counts;
}

template <typename Raw>
std::size_t convert_mm(const Raw* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor, double* mm,
                       unsigned char* missing) {
  // Does the same conversion into doubles, with a missing flag per cell, in r2c order. It returns
  // how many cells were outside the valid range without being markers.
  std::size_t outside = 0;
  const double scale = c.packing_scale * factor;
  const double offset = c.packing_offset * factor;
  for (std::size_t r = 0; r < grid.rows; ++r)
    for (std::size_t col = 0; col < grid.cols; ++col) {
      const double value = static_cast<double>(raw[source_index(grid, r, col)]);
      const bool marker = c.is_marker(value);
      const bool out_of_range = !marker && c.is_outside(value);
      const std::size_t i = r * grid.cols + col;
      missing[i] = marker || out_of_range;
      mm[i] = missing[i] ? 0.0 : value * scale + offset;
      outside += out_of_range;
    }
  return outside;
}

}  // namespace

bool ValueConversion::is_marker(double raw) const {
  // Any non-finite raw value is missing, whatever the listed markers are.
  if (!std::isfinite(raw)) return true;
  if (raw == 0.0) return std::find(missing.begin(), missing.end(), 0.0) != missing.end();
  return std::find(missing.begin(), missing.end(), raw) != missing.end();
}

ValueConversion value_conversion(const NetcdfGrid& grid, std::optional<double> scale) {
  const NetcdfGroup& g = grid.group;
  ValueConversion c;
  const std::string where = g.path() + ": variable " + grid.name;
  nc_type type = 0;
  g.check(nc_inq_vartype(g.id(), grid.var, &type), "reading the type of " + grid.name);
  // Every stored type other than float and double counts as an integer type.
  c.integers = type != NC_FLOAT && type != NC_DOUBLE;
  if (const auto flag = g.text_attribute(grid.var, "_Unsigned"); flag && lower_case(*flag) == "true")
    c.unsigned_bits = integer_bits(type);
  // The markers and the valid range are numbers of the stored type, whatever the type of
  // the attribute that gives them (a missing_value written as a double on floats).
  std::vector<double> markers = g.number_attribute(grid.var, "_FillValue");
  // Without _FillValue, the type's default fill is a marker; missing_value entries are added after
  // either one.
  if (markers.empty()) markers.push_back(default_fill(type));
  for (const double m : g.number_attribute(grid.var, "missing_value")) markers.push_back(m);
  // Each marker is converted to the stored type and added once; markers the type cannot hold are
  // dropped.
  for (const double m : markers)
    if (const auto stored = as_stored(m, type, c.unsigned_bits);
        stored && std::find(c.missing.begin(), c.missing.end(), *stored) == c.missing.end())
      c.missing.push_back(*stored);
  // If every marker was dropped, NaN keeps `missing` non-empty, which convert_rows needs because
  // it reads missing.front().
  if (c.missing.empty()) c.missing.push_back(std::nan(""));  // a marker that matches no value
  // Packing attributes are used only when they hold exactly one number; otherwise
  // ValueConversion's own defaults stay.
  if (const auto v = g.number_attribute(grid.var, "scale_factor"); v.size() == 1) c.packing_scale = v[0];
  if (const auto v = g.number_attribute(grid.var, "add_offset"); v.size() == 1) c.packing_offset = v[0];
  // As CF says: values outside the valid range are missing, the range in stored units.
  const auto limit = [&](double v) {
    // Limits get the same unsigned reading as markers: a valid_range bound of −1 on a 16-bit
    // _Unsigned variable becomes 65535.
    return c.unsigned_bits > 0 && v < 0 && v == std::floor(v) ? v + std::ldexp(1.0, c.unsigned_bits) : v;
  };
  if (const auto v = g.number_attribute(grid.var, "valid_range"); v.size() == 2) {
    // valid_range is accepted in either order.
    c.valid_min = std::min(limit(v[0]), limit(v[1]));
    c.valid_max = std::max(limit(v[0]), limit(v[1]));
  }
  // valid_min and valid_max, when present, override the matching end of valid_range.
  if (const auto v = g.number_attribute(grid.var, "valid_min"); v.size() == 1) c.valid_min = limit(v[0]);
  if (const auto v = g.number_attribute(grid.var, "valid_max"); v.size() == 1) c.valid_max = limit(v[0]);
  c.scale = scale;
  // A given scale skips the units lookup, so a variable without usable units can still be
  // converted.
  if (c.scale) return c;
  const std::optional<std::string> units = g.text_attribute(grid.var, "units");
  if (!units)
    throw ConvertError(where +
                       " has no units: expected mm, m or kg m-2 (or a rate per second or hour), "
                       "or give --scale FACTOR");
  c.units = *units;
  // parse_precip_unit gives nothing for a unit it does not take as an amount or rate, and the
  // conversion stops at the check below.
  c.unit = parse_precip_unit(*units);
  if (!c.unit)
    throw ConvertError(where + ": unit \"" + *units +
                       "\" is not a precipitation amount: expected mm, m or kg m-2 (or a rate per second or hour), "
                       "or give --scale FACTOR");
  return c;
}

// One overload per stored real type, both passing to the same template.
FrameCounts convert_frame(const float* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor,
                          float* frame) {
  return convert_rows(raw, grid, c, factor, frame);
}

FrameCounts convert_frame(const double* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor,
                          float* frame) {
  return convert_rows(raw, grid, c, factor, frame);
}

std::size_t convert_to_mm(const float* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor, double* mm,
                          unsigned char* missing) {
  return convert_mm(raw, grid, c, factor, mm, missing);
}

std::size_t convert_to_mm(const double* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor,
                          double* mm, unsigned char* missing) {
  return convert_mm(raw, grid, c, factor, mm, missing);
}

void make_unsigned(const ValueConversion& c, double* values, std::size_t count) {
  // Adds 2^bits to each negative value: −1 with 8 bits becomes 255.
  const double modulus = std::ldexp(1.0, c.unsigned_bits);
  for (std::size_t i = 0; i < count; ++i)
    if (values[i] < 0) values[i] += modulus;
}

std::size_t file_cell(const NetcdfGrid& grid, std::size_t cell) {
  // Splits an r2c cell index into row and column (with 4 columns, cell 9 is row 2, column 1), then
  // maps that cell to the file's order.
  return source_index(grid, cell / grid.cols, cell % grid.cols);
}

}  // namespace vrenk::convert
