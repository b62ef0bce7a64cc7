#include "value_conversion.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert_error.hpp"

namespace vrenk::convert {

namespace {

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

// The first columns of a row of 32-bit reals as the loop in convert_rows converts them,
// four at a time; returns how many, with the missing ones added to `missing` and those
// below 0 to `negative`.
std::size_t convert_row_sse2(const float* in, std::size_t cols, double fill, double scale, double offset, float* out,
                             std::size_t& missing, std::size_t& negative) {
  std::size_t col = 0;
#if defined(__SSE2__)
  static constexpr unsigned char ones[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  const __m128 zero = _mm_setzero_ps();
  if (scale == 1.0 && offset == 0.0) {
    // Millimetres as stored: the value itself (plus 0, which makes -0 +0, as the sum in 64
    // bits does). The fill value matches only if it is a 32-bit real; NaN matches nothing.
    const bool fill_is_32_bit = std::fabs(fill) <= FLT_MAX && static_cast<double>(static_cast<float>(fill)) == fill;
    const __m128 fill4 = _mm_set1_ps(fill_is_32_bit ? static_cast<float>(fill) : std::nanf(""));
    const __m128 largest = _mm_set1_ps(FLT_MAX);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    for (; col + 4 <= cols; col += 4) {
      const __m128 v = _mm_loadu_ps(in + col);
      const __m128 bad = _mm_or_ps(_mm_cmpeq_ps(v, fill4), _mm_cmpnle_ps(_mm_and_ps(v, magnitude), largest));
      const __m128 value = _mm_andnot_ps(bad, _mm_add_ps(v, zero));
      _mm_storeu_ps(out + col, value);
      missing += ones[_mm_movemask_ps(bad)];
      negative += ones[_mm_movemask_ps(_mm_cmplt_ps(value, zero))];
    }
    return col;
  }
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
  return col;
}

// Where the value of r2c cell (r, c) is in the file's order.
inline std::size_t source_index(const NetcdfGrid& g, std::size_t r, std::size_t c) {
  const std::size_t sy = g.y.descending ? g.rows - 1 - r : r;
  const std::size_t sx = g.x.descending ? g.cols - 1 - c : c;
  return g.transposed ? sx * g.rows + sy : sy * g.cols + sx;
}

template <typename Raw>
FrameCounts convert_rows(const Raw* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor,
                         float* frame) {
  FrameCounts counts;
  const std::size_t rows = grid.rows, cols = grid.cols;
  const double scale = c.packing_scale * factor;
  const double offset = c.packing_offset * factor;
  const double fill = c.missing.front();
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
        counts.outside_valid += outside && !c.is_marker(value);
        counts.negative += out[col] < 0.0f;
      }
    }
    counts.missing += here;
    any_missing = any_missing || here > 0;
  }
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
    counts.first_missing = first;
  }
  return counts;
}

template <typename Raw>
std::size_t convert_mm(const Raw* raw, const NetcdfGrid& grid, const ValueConversion& c, double factor, double* mm,
                       unsigned char* missing) {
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
  c.integers = type != NC_FLOAT && type != NC_DOUBLE;
  std::vector<double> fill = g.number_attribute(grid.var, "_FillValue");
  c.missing = fill.empty() ? std::vector<double>{default_fill(type)} : fill;
  for (const double m : g.number_attribute(grid.var, "missing_value")) c.missing.push_back(m);
  if (const auto v = g.number_attribute(grid.var, "scale_factor"); v.size() == 1) c.packing_scale = v[0];
  if (const auto v = g.number_attribute(grid.var, "add_offset"); v.size() == 1) c.packing_offset = v[0];
  // As CF says: values outside the valid range are missing, the range in stored units.
  if (const auto v = g.number_attribute(grid.var, "valid_range"); v.size() == 2) {
    c.valid_min = std::min(v[0], v[1]);
    c.valid_max = std::max(v[0], v[1]);
  }
  if (const auto v = g.number_attribute(grid.var, "valid_min"); v.size() == 1) c.valid_min = v[0];
  if (const auto v = g.number_attribute(grid.var, "valid_max"); v.size() == 1) c.valid_max = v[0];
  c.scale = scale;
  if (c.scale) return c;
  const std::optional<std::string> units = g.text_attribute(grid.var, "units");
  if (!units)
    throw ConvertError(where +
                       " has no units: expected mm, m or kg m-2 (or a rate per second or hour), "
                       "or give --scale FACTOR");
  c.units = *units;
  c.unit = parse_precip_unit(*units);
  if (!c.unit)
    throw ConvertError(where + ": unit \"" + *units +
                       "\" is not a precipitation amount: expected mm, m or kg m-2 (or a rate per second or hour), "
                       "or give --scale FACTOR");
  return c;
}

void check_rate_has_length(const ValueConversion& c, const NetcdfGrid& grid, double step_seconds) {
  if (c.unit && c.unit->rate_seconds > 0 && !(step_seconds > 0))
    throw ConvertError(grid.group.path() + ": variable " + grid.name + ": unit \"" + c.units +
                       "\" is a rate, but the length of the time steps is unknown: expected time bounds or "
                       "at least two time steps");
}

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

std::size_t file_cell(const NetcdfGrid& grid, std::size_t cell) {
  return source_index(grid, cell / grid.cols, cell % grid.cols);
}

}  // namespace vrenk::convert
