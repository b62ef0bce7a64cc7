// Reading NetCDF into r2c on arbitrary input. The first byte chooses what is driven:
//  - even: the chunk decoder with the sizes a file declares (element size, chunk shape,
//    filters and the mask of skipped filters from the next bytes), on the rest of the
//    input as the stored chunk: it must refuse what does not decode to exactly one chunk
//    and never touch memory beyond it;
//  - odd: a small whole file through the converter's reader: the next bytes choose the
//    file's shape and layout (classic or NetCDF-4, unlimited spatial dimensions, chunks
//    of the frame, larger than the variable or not dividing it, filters), its storage
//    type (every one), packing, _Unsigned, fill and missing values in other types, time
//    units, bounds, calendar and cell_methods, its units and the options; the rest are
//    its times and values, written with the NetCDF library. The converter then reads it
//    under the fuzzed options. A refusal (ConvertError) is a normal outcome, after which
//    no output and no half output is left.
// The library's own parsing of damaged files is not what is fuzzed here: the files are
// well-formed, their contents are not.
#include <libdeflate.h>
#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "chunk_frame_reader.hpp"
#include "convert_error.hpp"
#include "convert_options.hpp"
#include "fuzz_support.hpp"
#include "netcdf_to_r2c.hpp"

namespace {

using namespace vrenk;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::int16_t int16() { return static_cast<std::int16_t>(byte() | (byte() << 8)); }
  float real() {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t{byte()} << (8 * i);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  const std::uint8_t* rest() const { return data_ + pos_; }
  std::size_t left() const { return size_ - std::min(pos_, size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

void fuzz_chunk(Bytes& in) {
  static libdeflate_decompressor* const decompressor = libdeflate_alloc_decompressor();
  convert::ChunkCoding coding;
  coding.value_size = (in.byte() & 1) ? 8 : 4;
  const std::size_t rows = 1 + in.byte() % 64, cols = 1 + in.byte() % 64;
  coding.chunk_bytes = rows * cols * coding.value_size;
  const std::uint8_t filters = in.byte();
  const int order = filters & 3;  // none, shuffle, deflate, both
  if (order == 1) coding.shuffle_at = 0;
  if (order == 2) coding.deflate_at = 0;
  if (order == 3) coding.shuffle_at = 0, coding.deflate_at = 1;
  const unsigned mask = (filters >> 2) & 3;
  // The stored chunk in a buffer of its own size, so that a read beyond it is caught.
  std::vector<unsigned char> stored(in.rest(), in.rest() + in.left());
  std::vector<unsigned char> scratch(coding.chunk_bytes), out(coding.chunk_bytes);
  convert::decode_chunk(coding, decompressor, stored.data(), stored.size(), mask, scratch.data(), out.data());
  // And the unshuffle alone, on sizes that leave a remainder of bytes.
  if (!stored.empty()) {
    std::vector<unsigned char> plain(stored.size());
    convert::unshuffle_bytes(stored.data(), stored.size(), 1 + filters % 9, plain.data());
  }
}

bool ok(int status) { return status == NC_NOERR; }

// Every storage type a precipitation variable comes in; classic files have the first five.
constexpr nc_type storage_types[] = {NC_FLOAT, NC_DOUBLE, NC_SHORT, NC_BYTE,  NC_INT,
                                     NC_UBYTE, NC_USHORT, NC_UINT,  NC_INT64, NC_UINT64};

// Writes the file the bytes describe; false when the library refuses what was asked. The
// bytes choose, in turn: the shape; the layout (classic or NetCDF-4, (time, lon, lat),
// unlimited spatial dimensions, chunks of the frame, larger than the variable or not
// dividing it, deflate, shuffle, 32-bit coordinates); the storage type and its packing,
// _Unsigned, _FillValue and a missing_value of another type; the time units, bounds
// (of one step, or from a restart as CF gives running totals), calendar and
// cell_methods; the units and options; then the numbers.
bool write_file(const std::string& path, Bytes& in, convert::ConvertOptions& options) {
  const std::uint8_t shape = in.byte(), layout = in.byte(), storage = in.byte(), timing = in.byte(), extras = in.byte(),
                     more = in.byte();
  const std::size_t times = 1 + shape % 6, rows = 1 + (shape >> 3) % 4, cols = 1 + (shape >> 5) % 4;
  const bool lon_first = layout & 1, netcdf4 = layout & 2, unlimited = netcdf4 && (layout & 4);
  const int chunking = (layout >> 3) & 3;
  const bool deflate = layout & 32, shuffle = layout & 64, float_axes = layout & 128;
  const nc_type type = storage_types[(storage & 15) % (netcdf4 ? 10 : 5)];
  const bool packed = storage & 16, unsigned_flag = storage & 32, fill = storage & 64, missing = storage & 128;
  static const char* const time_units[] = {
      "hours since 2018-01-01", "seconds since 1970-01-01 00:00:00.0 0:00", "minutes since 2018-01-01T00:00Z",
      "days since 1950-01-01",  "hours since 1900-01-01 00:00:0.0 +0530",   "weeks since 2018-01-01"};
  static const char* const calendars[] = {"", "standard", "julian", "noleap"};
  static const char* const units[] = {"mm", "m", "kg m-2 s-1", "mm/hr", "kg/m^2", "mm/day", "cm", "mm h-1"};
  static const char* const step_types[] = {"", "accum", "avg", "instant"};
  const char* time_unit = time_units[timing % 6];
  const int bounds = (timing >> 3) & 3;  // 0 none, 1 one step, 2 from a restart, 3 none
  const char* calendar = calendars[(timing >> 5) & 3];
  const bool summed = timing & 128;
  const char* unit = units[extras % 8];
  const char* step_type = step_types[(more >> 4) & 3];
  options.accumulated.clear();
  if (extras & 8) {
    const int first = extras % 24, second = (first + 12) % 24;  // one restart a day, or two
    options.accumulated = {first};
    if (more & 1) options.accumulated = {std::min(first, second), std::max(first, second)};
  }
  options.strict = extras & 16;
  options.not_accumulated = (extras & 32) && !(extras & 8);
  options.day_start.reset();
  if (extras & 64) options.day_start = (extras >> 1) % 24;
  options.hourly = (more & 6) == 2 && !options.day_start;
  options.daily = (more & 6) == 4;

  int id = -1;
  if (!ok(nc_create(path.c_str(), NC_CLOBBER | (netcdf4 ? NC_NETCDF4 : 0), &id))) return false;
  int t = -1, y = -1, x = -1, nv = -1, tv = -1, yv = -1, xv = -1, bv = -1, pv = -1;
  const nc_type axis_type = float_axes ? NC_FLOAT : NC_DOUBLE;
  bool good = ok(nc_def_dim(id, "time", NC_UNLIMITED, &t)) &&
              ok(nc_def_dim(id, "lat", unlimited ? NC_UNLIMITED : rows, &y)) &&
              ok(nc_def_dim(id, "lon", unlimited ? NC_UNLIMITED : cols, &x)) && ok(nc_def_dim(id, "nv", 2, &nv)) &&
              ok(nc_def_var(id, "time", NC_DOUBLE, 1, &t, &tv)) && ok(nc_def_var(id, "lat", axis_type, 1, &y, &yv)) &&
              ok(nc_def_var(id, "lon", axis_type, 1, &x, &xv));
  const int bdims[2] = {t, nv};
  if (good && bounds != 0 && bounds != 3) good = ok(nc_def_var(id, "time_bnds", NC_DOUBLE, 2, bdims, &bv));
  const int dims[3] = {t, lon_first ? x : y, lon_first ? y : x};
  good = good && ok(nc_def_var(id, "pr", type, 3, dims, &pv));
  if (good && netcdf4 && chunking != 0) {
    const std::size_t a = lon_first ? cols : rows, b = lon_first ? rows : cols;
    std::size_t chunk[3] = {std::size_t{1} + (shape & 1u), a, b};  // the frame
    if (chunking == 2) chunk[1] = a + 3, chunk[2] = b + 5;         // larger than the variable
    if (chunking == 3) chunk[1] = 2, chunk[2] = 3;                 // not dividing it
    good = ok(nc_def_var_chunking(id, pv, NC_CHUNKED, chunk));
  }
  if (good && netcdf4 && (deflate || shuffle)) good = ok(nc_def_var_deflate(id, pv, shuffle, deflate, 1));
  const auto text = [&](int var, const char* name, const char* value) {
    return ok(nc_put_att_text(id, var, name, std::strlen(value), value));
  };
  good = good && text(tv, "units", time_unit) && text(yv, "units", "degrees_north") &&
         text(xv, "units", "degrees_east") && text(pv, "units", unit);
  if (good && *calendar) good = text(tv, "calendar", calendar);
  if (good && bv >= 0) good = text(tv, "bounds", "time_bnds");
  if (good && summed) good = text(pv, "cell_methods", (more & 8) ? "time: sum (interval: 1 day)" : "time: sum");
  if (good && *step_type) good = text(pv, "GRIB_stepType", step_type);
  if (good && unsigned_flag) good = text(pv, "_Unsigned", "true");
  if (good && packed) {
    const double scale = 1e-4 * (1 + in.byte()), offset = 1e-3 * in.int16();
    good = ok(nc_put_att_double(id, pv, "scale_factor", NC_DOUBLE, 1, &scale)) &&
           ok(nc_put_att_double(id, pv, "add_offset", NC_DOUBLE, 1, &offset));
  }
  if (good && fill) {
    const double value = in.int16();
    good = ok(nc_put_att_double(id, pv, "_FillValue", type, 1, &value));
  }
  if (good && missing) {
    // A marker in a type of its own: a double 1e20 on floats, a short on bytes.
    const double value = (more & 64) ? 1e20 : static_cast<double>(in.int16());
    good =
        ok(nc_put_att_double(id, pv, "missing_value", (more & 128) ? NC_SHORT : NC_DOUBLE, 1, &value)) || (more & 64);
  }
  if (good && (extras & 128)) {
    const double range[2] = {in.int16() * 0.1, in.int16() * 0.1};
    good = ok(nc_put_att_double(id, pv, "valid_range", NC_DOUBLE, 2, range));
  }
  good = good && ok(nc_enddef(id));
  if (good) {
    std::vector<double> ys(rows), xs(cols), ts(times), bs(2 * times);
    const double step = 0.25 * (1 + in.byte() % 8);
    for (std::size_t i = 0; i < rows; ++i) ys[i] = 43 + step * static_cast<double>(i);
    for (std::size_t i = 0; i < cols; ++i) xs[i] = (in.byte() & 1 ? 278 : -82) + step * static_cast<double>(i);
    if (in.byte() & 1) std::reverse(ys.begin(), ys.end());
    double now = in.int16();
    const double length = 1 + in.byte() % 30;
    const double restart = now;
    for (std::size_t i = 0; i < times; ++i) {
      now += in.byte() % 4 == 0 ? length * (1 + in.byte() % 3) : length;
      ts[i] = now;
      bs[2 * i] = bounds == 2 && i % 3 != 0 ? bs[2 * i - 2] : (bounds == 2 && i == 0 ? restart : now - length);
      bs[2 * i + 1] = now;
    }
    good = ok(nc_put_var_double(id, yv, ys.data())) && ok(nc_put_var_double(id, xv, xs.data())) &&
           ok(nc_put_var_double(id, tv, ts.data())) && (bv < 0 || ok(nc_put_var_double(id, bv, bs.data())));
    std::vector<double> values(times * rows * cols);
    for (double& v : values) v = type == NC_FLOAT || type == NC_DOUBLE ? static_cast<double>(in.real()) : in.int16();
    if (good) good = ok(nc_put_var_double(id, pv, values.data())) || true;  // a range error leaves fill values
  }
  return ok(nc_close(id)) && good;
}

void fuzz_file(Bytes& in) {
  static const std::string dir = "/dev/shm";
  static const std::string input = dir + "/vrenk_fuzz_netcdf_" + std::to_string(getpid()) + ".nc";
  static const std::string output = dir + "/vrenk_fuzz_netcdf_" + std::to_string(getpid()) + ".r2c";
  convert::ConvertOptions options;
  options.inputs = {input};
  options.input = input;
  if (!write_file(input, in, options)) return;
  std::remove(output.c_str());
  bool converted = false;
  try {
    convert::netcdf_to_r2c(options, output, false);
    converted = true;
  } catch (const convert::ConvertError&) {
  }
  // The output is under its name when converted, and nowhere, not even half, when refused.
  FUZZ_CHECK(std::ifstream(output).good() == converted);
  FUZZ_CHECK(!std::ifstream(output + ".partial").good());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  if ((in.byte() & 1) == 0)
    fuzz_chunk(in);
  else
    fuzz_file(in);
  return 0;
}
