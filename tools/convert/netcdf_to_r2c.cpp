#include "netcdf_to_r2c.hpp"

#include <netcdf.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cf_time.hpp"
#include "chunk_frame_reader.hpp"
#include "convert_error.hpp"
#include "frame_read_ahead.hpp"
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
    if (raw == 0.0) return std::find(missing.begin(), missing.end(), 0.0) != missing.end();
    return std::find(missing.begin(), missing.end(), raw) != missing.end();
  }
  double factor(double step_seconds) const { return scale ? *scale : mm_factor(*unit, step_seconds); }
};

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
    throw ConvertError(where +
                       " has no units: expected mm, m or kg m-2 (or a rate per second or hour), "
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

// The first columns of a row of 32-bit reals as the loop in convert_frame converts them,
// four at a time; returns how many, with the missing ones added to `missing`.
std::size_t convert_row_sse2(const float* in, std::size_t cols, double fill, double scale, double offset, float* out,
                             std::size_t& missing) {
  std::size_t col = 0;
#if defined(__SSE2__)
  static constexpr unsigned char ones[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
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
      _mm_storeu_ps(out + col, _mm_andnot_ps(bad, _mm_add_ps(v, _mm_setzero_ps())));
      missing += ones[_mm_movemask_ps(bad)];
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
    const __m128 converted = _mm_movelh_ps(_mm_cvtpd_ps(value[0]), _mm_cvtpd_ps(value[1]));
    _mm_storeu_ps(out + col, _mm_andnot_ps(bad4, converted));  // 0 where missing
    missing += ones[_mm_movemask_ps(bad4)];
  }
#else
  (void)in, (void)cols, (void)fill, (void)scale, (void)offset, (void)out, (void)missing;
#endif
  return col;
}

// The r2c frame of one step from the raw values as stored (`Raw` float or double): rows
// from the lowest y up, columns from the lowest x, in mm; returns the number of missing
// values (written as 0) and where the first one is in the file's order.
template <typename Raw>
std::size_t convert_frame(const std::vector<Raw>& raw, const NetcdfGrid& grid, const ValueConversion& c, double factor,
                          std::vector<float>& frame, std::size_t& first_missing) {
  std::size_t missing = 0;
  const std::size_t rows = grid.rows, cols = grid.cols;
  const double scale = c.packing_scale * factor;
  const double offset = c.packing_offset * factor;
  const double fill = c.missing.front();
  const bool single_marker = c.missing.size() == 1;
  for (std::size_t r = 0; r < rows; ++r) {
    const std::size_t source_row = grid.y.descending ? rows - 1 - r : r;
    const Raw* in = raw.data() + source_row * cols;
    float* out = frame.data() + r * cols;
    std::size_t here = 0;
    if (single_marker && !grid.x.descending) {
      // The common case, without branches: a product's only marker is its fill value.
      std::size_t col = 0;
      if constexpr (std::is_same_v<Raw, float>) col = convert_row_sse2(in, cols, fill, scale, offset, out, here);
      for (; col < cols; ++col) {
        const double value = static_cast<double>(in[col]);
        const bool bad = value == fill || !(std::fabs(value) <= DBL_MAX);
        out[col] = bad ? 0.0f : static_cast<float>(value * scale + offset);
        here += bad;
      }
    } else {
      for (std::size_t col = 0; col < cols; ++col) {
        const double value = static_cast<double>(in[grid.x.descending ? cols - 1 - col : col]);
        const bool bad = c.is_missing(value);
        out[col] = bad ? 0.0f : static_cast<float>(value * scale + offset);
        here += bad;
      }
    }
    if (here > 0) {
      // Where the first one is in the file's order of cells, for the message (rare).
      for (std::size_t col = 0; col < cols; ++col)
        if (c.is_missing(static_cast<double>(in[col]))) {
          const std::size_t cell = source_row * cols + col;
          if (missing == 0 || cell < first_missing) first_missing = cell;
          break;
        }
    }
    missing += here;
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
  // 32-bit reals are read as they are stored; every other type as 64-bit reals.
  nc_type type = 0;
  nc.check(nc_inq_vartype(nc.id(), grid.var, &type), "reading the type of " + grid.name);
  const bool single = type == NC_FLOAT;
  // Chunks of one time step are each read once, whole: no cache to keep them in. Chunks of
  // several steps keep the library's cache, which holds them between the steps they serve.
  int storage = 0;
  std::size_t chunks[3] = {};
  nc.check(nc_inq_var_chunking(nc.id(), grid.var, &storage, chunks), "reading the chunking of " + grid.name);
  if (storage == NC_CHUNKED && chunks[0] == 1)
    nc.check(nc_set_var_chunk_cache(nc.id(), grid.var, 0, 0, 0.0f), "setting the chunk cache of " + grid.name);
  // NetCDF-4 chunks are decoded here where they can be, faster than through the library.
  int format = 0;
  nc.check(nc_inq_format(nc.id(), &format), "reading the format");
  std::unique_ptr<ChunkFrameReader> chunk_reader;
  if (format == NC_FORMAT_NETCDF4)
    chunk_reader = ChunkFrameReader::open(nc.path(), grid.name, grid.rows, grid.cols, single);
  std::vector<float> raw_float(single ? cells : 0);
  std::vector<double> raw_double(single ? 0 : cells);
  // The layout of the values of the frames read so far in a pass, on the reading thread:
  // the caller takes it with each frame instead of going through the values itself.
  ValueLayoutChoice running_layout;
  // Reads a step and converts it into `frame`; returns the number of missing values. Runs
  // on the read-ahead thread, the only one that calls the NetCDF library (and HDF5) meanwhile.
  const FrameReadAhead::Produce read_step = [&](std::size_t s, FrameReadAhead::Frame& frame) {
    const TimeStep& step = steps[s];
    const std::size_t start[3] = {step.index, 0, 0};
    const std::size_t count[3] = {1, grid.rows, grid.cols};
    void* const raw = single ? static_cast<void*>(raw_float.data()) : static_cast<void*>(raw_double.data());
    if (!chunk_reader || !chunk_reader->read(step.index, raw)) {
      const int status = single ? nc_get_vara_float(nc.id(), grid.var, start, count, raw_float.data())
                                : nc_get_vara_double(nc.id(), grid.var, start, count, raw_double.data());
      if (status != NC_NOERR)
        nc.check(status, "reading variable " + grid.name + " at time step " + std::to_string(step.index + 1));
    }
    const double factor = conversion.factor(step.step_seconds);
    frame.stamp = step.stamp;
    frame.missing = single ? convert_frame(raw_float, grid, conversion, factor, frame.values, frame.first_missing)
                           : convert_frame(raw_double, grid, conversion, factor, frame.values, frame.first_missing);
    running_layout.add(frame.values.data(), frame.values.size());
    frame.layout = running_layout;
    return true;
  };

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

  // One pass in the layout that holds every value seen so far, vrenk's own at first. A
  // frame that needs a wider layout starts the file again in that one: a file written by
  // vrenk or by this tool is read once, and the layout only ever widens.
  ValueLayoutChoice layout;
  std::size_t missing = 0;
  // Enough frames in hand that the threads rarely wait for each other, within a few MB.
  const std::size_t slots = std::clamp<std::size_t>((std::size_t{4} << 20) / (cells * sizeof(float) + 1), 2, 16);
  for (bool complete = false; !complete;) {
    const std::int32_t format_no = layout.format_no();
    R2cFrameWriter writer(output_path, header);
    running_layout = layout;  // before the reading thread starts
    FrameReadAhead frames(read_step, steps.size(), cells, slots);
    tools::ProgressBar bar("NetCDF to r2c", steps.size(), "frames", progress);
    missing = 0;
    complete = true;
    for (std::size_t s = 0; s < steps.size() && complete; ++s) {
      const FrameReadAhead::Frame& frame = *frames.next();  // one for each step
      if (frame.missing > 0 && options.strict)
        throw ConvertError(nc.path() + ": variable " + grid.name + ": time step " + std::to_string(steps[s].index + 1) +
                           " (" + format_instant(steps[s].stamp) + ") has " + std::to_string(frame.missing) +
                           " missing values, the first at row " + std::to_string(frame.first_missing / grid.cols + 1) +
                           ", column " + std::to_string(frame.first_missing % grid.cols + 1) +
                           " of the file: expected none with --strict");
      missing += frame.missing;
      layout = frame.layout;
      complete = layout.format_no() == format_no;
      if (complete) writer.write(*stamp_of(frame.stamp), frame.values.data(), format_no);
      bar.update(s + 1);
    }
    bar.finish();
    if (complete) writer.close();
  }

  return std::to_string(steps.size()) + " frames of " + std::to_string(grid.cols) + " x " + std::to_string(grid.rows) +
         " cells from " + grid.name + ", " + format_instant(steps.front().stamp) + " to " +
         format_instant(steps.back().stamp) + ", values with " + layout.describe() + ", " + std::to_string(missing) +
         " missing values written as 0";
}

}  // namespace vrenk::convert
