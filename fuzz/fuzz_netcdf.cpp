// Reading NetCDF into r2c on arbitrary input. The first byte chooses what is driven:
//  - even: the chunk decoder with the sizes a file declares (element size, chunk shape,
//    filters and the mask of skipped filters from the next bytes), on the rest of the
//    input as the stored chunk: it must refuse what does not decode to exactly one chunk
//    and never touch memory beyond it;
//  - odd: a small whole file through the converter's reader: the next bytes choose the
//    file's shape (grid, layout, type, time units and bounds, units, fill and valid range,
//    packing, classic or NetCDF-4), the rest are its times and values, written with the
//    NetCDF library; the converter then reads it under fuzzed options. A refusal
//    (ConvertError) is a normal outcome.
// The library's own parsing of damaged files is not what is fuzzed here: the files are
// well-formed, their contents are not.
#include <libdeflate.h>
#include <netcdf.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Writes the file the bytes describe; false when the library refuses what was asked.
bool write_file(const std::string& path, Bytes& in, convert::ConvertOptions& options) {
  const std::uint8_t shape = in.byte(), kind = in.byte(), extras = in.byte();
  const std::size_t times = 1 + shape % 6, rows = 1 + (shape >> 3) % 3, cols = 1 + (shape >> 5) % 3;
  const bool lon_first = kind & 1, netcdf4 = kind & 2, bounds = kind & 4, packed = kind & 8, doubles = kind & 16;
  static const char* const time_units[] = {
      "hours since 2018-01-01", "seconds since 1970-01-01 00:00:00.0 0:00", "minutes since 2018-01-01T00:00Z",
      "days since 1950-01-01",  "hours since 1900-01-01 00:00:0.0 +0530",   "weeks since 2018-01-01"};
  static const char* const units[] = {"mm", "m", "kg m-2 s-1", "mm/hr", "kg/m^2", "cm"};
  const char* time_unit = time_units[(kind >> 5) % 6];
  const char* unit = units[extras % 6];
  options.accumulated.reset();
  if (extras & 8) options.accumulated = extras % 24;
  options.strict = extras & 16;
  options.not_accumulated = extras & 32;
  if (extras & 64) options.day_start = (extras >> 1) % 24;

  int id = -1;
  if (!ok(nc_create(path.c_str(), NC_CLOBBER | (netcdf4 ? NC_NETCDF4 : 0), &id))) return false;
  int t = -1, y = -1, x = -1, nv = -1, tv = -1, yv = -1, xv = -1, bv = -1, pv = -1;
  bool good = ok(nc_def_dim(id, "time", times, &t)) && ok(nc_def_dim(id, "lat", rows, &y)) &&
              ok(nc_def_dim(id, "lon", cols, &x)) && ok(nc_def_dim(id, "nv", 2, &nv)) &&
              ok(nc_def_var(id, "time", NC_DOUBLE, 1, &t, &tv)) && ok(nc_def_var(id, "lat", NC_DOUBLE, 1, &y, &yv)) &&
              ok(nc_def_var(id, "lon", NC_DOUBLE, 1, &x, &xv));
  const int bdims[2] = {t, nv};
  if (good && bounds) good = ok(nc_def_var(id, "time_bnds", NC_DOUBLE, 2, bdims, &bv));
  const int dims[3] = {t, lon_first ? x : y, lon_first ? y : x};
  const nc_type type = packed ? NC_SHORT : doubles ? NC_DOUBLE : NC_FLOAT;
  good = good && ok(nc_def_var(id, "pr", type, 3, dims, &pv));
  if (good && netcdf4 && !packed) {
    const std::size_t chunk[3] = {1, lon_first ? cols : rows, lon_first ? rows : cols};
    good = ok(nc_def_var_chunking(id, pv, NC_CHUNKED, chunk)) && ok(nc_def_var_deflate(id, pv, extras & 1, 1, 1));
  }
  const auto text = [&](int var, const char* name, const char* value) {
    return ok(nc_put_att_text(id, var, name, std::strlen(value), value));
  };
  good = good && text(tv, "units", time_unit) && text(yv, "units", "degrees_north") &&
         text(xv, "units", "degrees_east") && text(pv, "units", unit);
  if (good && bounds) good = text(tv, "bounds", "time_bnds");
  if (good && packed) {
    const double scale = 1e-4 * (1 + in.byte()), offset = 1e-3 * in.int16();
    good = ok(nc_put_att_double(id, pv, "scale_factor", NC_DOUBLE, 1, &scale)) &&
           ok(nc_put_att_double(id, pv, "add_offset", NC_DOUBLE, 1, &offset));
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
    for (std::size_t i = 0; i < times; ++i) {
      now += in.byte() % 4 == 0 ? length * (1 + in.byte() % 3) : length;
      ts[i] = now;
      bs[2 * i] = now - length;
      bs[2 * i + 1] = now;
    }
    good = ok(nc_put_var_double(id, yv, ys.data())) && ok(nc_put_var_double(id, xv, xs.data())) &&
           ok(nc_put_var_double(id, tv, ts.data())) && (!bounds || ok(nc_put_var_double(id, bv, bs.data())));
    std::vector<double> values(times * rows * cols);
    for (double& v : values) v = packed ? in.int16() : static_cast<double>(in.real());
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
  try {
    convert::netcdf_to_r2c(options, output, false);
  } catch (const convert::ConvertError&) {
  }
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
