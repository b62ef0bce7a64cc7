// Chunks decoded by the converter itself give what the NetCDF library reads from files of
// other tools (nccopy, CDO); layouts it does not decode are left to the library.
#include "chunk_frame_reader.hpp"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "convert/convert_test_support.hpp"
#include "netcdf_to_r2c.hpp"
#include "support/test_support.hpp"

namespace vrenk::convert {
namespace {

namespace fs = std::filesystem;
using test::run_command;

constexpr std::size_t steps = 3, rows = 5, cols = 7, cells = rows * cols;

// Value of cell `i` of step `t`: distinct everywhere, with a fill value and a NaN.
double value_at(std::size_t t, std::size_t i) {
  if (t == 1 && i == 17) return -9999;
  if (t == 2 && i == 0) return NAN;
  return (static_cast<double>(t * cells + i) - 40) * 0.125;
}

// The values of all steps as CDL data; as integers, the numbers of the cells instead.
std::string numbers(bool integer) {
  std::string text;
  for (std::size_t t = 0; t < steps; ++t)
    for (std::size_t i = 0; i < cells; ++i) {
      const double v = value_at(t, i);
      text += (text.empty() ? "" : ", ") + (integer         ? std::to_string(t * cells + i)
                                            : std::isnan(v) ? std::string("NaN")
                                                            : std::to_string(v));
    }
  return text;
}

// pr: 32-bit reals, pd: 64-bit ones, ps: 16-bit integers, pe: 32-bit reals never written.
std::string product_cdl() {
  return "netcdf p {\n"
         "dimensions: time = UNLIMITED ; lat = 5 ; lon = 7 ;\n"
         "variables:\n"
         "  double time(time) ; time:units = \"hours since 2018-01-01\" ;\n"
         "  double lat(lat) ; lat:units = \"degrees_north\" ;\n"
         "  double lon(lon) ; lon:units = \"degrees_east\" ;\n"
         "  float pr(time, lat, lon) ; pr:units = \"mm\" ; pr:_FillValue = -9999.f ;\n"
         "  double pd(time, lat, lon) ; pd:units = \"mm\" ; pd:_FillValue = -9999. ;\n"
         "  short ps(time, lat, lon) ; ps:units = \"mm\" ; ps:scale_factor = 0.125 ;\n"
         "  float pe(time, lat, lon) ; pe:units = \"mm\" ;\n"
         "data:\n"
         "  time = 1, 2, 3 ;\n"
         "  lat = 43, 43.5, 44, 44.5, 45 ;\n"
         "  lon = -80, -79.5, -79, -78.5, -78, -77.5, -77 ;\n"
         "  pr = " +
         numbers(false) + " ;\n  pd = " + numbers(false) + " ;\n  ps = " + numbers(true) + " ;\n}\n";
}

// Every frame of `name` as the NetCDF library reads it, as raw bytes.
std::vector<unsigned char> library_frames(const fs::path& path, const char* name, std::size_t value_size) {
  int id = -1, var = -1;
  std::vector<unsigned char> frames(steps * cells * value_size);
  EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR);
  EXPECT_EQ(nc_inq_varid(id, name, &var), NC_NOERR);
  const std::size_t start[3] = {0, 0, 0}, count[3] = {steps, rows, cols};
  if (value_size == sizeof(float))
    EXPECT_EQ(nc_get_vara_float(id, var, start, count, reinterpret_cast<float*>(frames.data())), NC_NOERR);
  else
    EXPECT_EQ(nc_get_vara_double(id, var, start, count, reinterpret_cast<double*>(frames.data())), NC_NOERR);
  nc_close(id);
  return frames;
}

// pr and pd as product_cdl() has them, with all three dimensions unlimited, as netCDF4-python
// makes them with createDimension(name, None), and chunks of 1 x 8 x 8: one chunk larger
// than the frame (the reader once decoded it into a buffer of no size).
void write_with_larger_chunks(const fs::path& path) {
  int id = -1, dims[3] = {}, pr = -1, pd = -1;
  ASSERT_EQ(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &id), NC_NOERR);
  for (const auto& [name, dim] : {std::pair{"time", 0}, std::pair{"lat", 1}, std::pair{"lon", 2}})
    ASSERT_EQ(nc_def_dim(id, name, NC_UNLIMITED, &dims[dim]), NC_NOERR);
  const std::size_t chunk[3] = {1, 8, 8};
  for (const auto& [var, type] : {std::pair{&pr, NC_FLOAT}, std::pair{&pd, NC_DOUBLE}}) {
    ASSERT_EQ(nc_def_var(id, var == &pr ? "pr" : "pd", type, 3, dims, var), NC_NOERR);
    ASSERT_EQ(nc_def_var_chunking(id, *var, NC_CHUNKED, chunk), NC_NOERR);
    ASSERT_EQ(nc_def_var_deflate(id, *var, 1, 1, 1), NC_NOERR);
  }
  std::vector<double> values(steps * cells);
  for (std::size_t t = 0; t < steps; ++t)
    for (std::size_t i = 0; i < cells; ++i) values[t * cells + i] = value_at(t, i);
  const std::size_t start[3] = {0, 0, 0}, count[3] = {steps, rows, cols};
  ASSERT_EQ(nc_put_vara_double(id, pr, start, count, values.data()), NC_NOERR);
  ASSERT_EQ(nc_put_vara_double(id, pd, start, count, values.data()), NC_NOERR);
  ASSERT_EQ(nc_close(id), NC_NOERR);
}

TEST(chunk_frame_reader, unshuffle_gives_back_the_elements) {
  // Sizes of the SSE paths (4, 8) and of the plain one; counts about the 16-element steps.
  for (const std::size_t size : {1u, 2u, 3u, 4u, 8u})
    for (const std::size_t count : {0u, 1u, 15u, 16u, 17u, 33u, 100u})
      for (const std::size_t leftover : {std::size_t{0}, size - 1}) {
        SCOPED_TRACE("size " + std::to_string(size) + ", count " + std::to_string(count) + ", leftover " +
                     std::to_string(leftover));
        const std::size_t bytes = size * count + leftover;
        std::vector<unsigned char> elements(bytes), shuffled(bytes), out(bytes, 0xAA);
        for (std::size_t b = 0; b < bytes; ++b) elements[b] = static_cast<unsigned char>(b * 7 + b / 256);
        for (std::size_t i = 0; i < count; ++i)
          for (std::size_t j = 0; j < size; ++j) shuffled[j * count + i] = elements[i * size + j];
        for (std::size_t b = size * count; b < bytes; ++b) shuffled[b] = elements[b];
        unshuffle_bytes(shuffled.data(), bytes, size, out.data());
        ASSERT_EQ(out, elements);
      }
}

TEST(chunk_frame_reader, reads_what_the_netcdf_library_reads) {
  test::TempDir dir;
  dir.write("p.cdl", product_cdl());
  ASSERT_EQ(run_command(dir.path(), "ncgen -4 -o plain.nc p.cdl").exit_status, 0);
  write_with_larger_chunks(dir / "larger.nc");
  struct Case {
    std::string file, command;
    std::size_t chunks_per_frame;
  };
  const Case cases[] = {
      {"plain.nc", "true", 1},  // chunked, no filter
      {"deflate_shuffle.nc", "nccopy -d1 -s plain.nc deflate_shuffle.nc", 1},
      {"tiles.nc", "nccopy -d1 -s -c time/1,lat/2,lon/3 plain.nc tiles.nc", 9},  // edge tiles reach past the grid
      {"cdo.nc", "cdo -s -f nc4 -z zip_1 copy plain.nc cdo.nc", 1},              // deflate without shuffle
      {"larger.nc", "true", 1},                                                  // one chunk larger than the frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_EQ(run_command(dir.path(), c.command).exit_status, 0);
    const fs::path path = dir / c.file;
    for (const bool single : {true, false}) {
      const char* name = single ? "pr" : "pd";
      const std::size_t value_size = single ? sizeof(float) : sizeof(double);
      const std::vector<unsigned char> expected = library_frames(path, name, value_size);
      std::unique_ptr<ChunkFrameReader> reader = ChunkFrameReader::open(path.string(), name, rows, cols, single);
      ASSERT_NE(reader, nullptr) << name;
      EXPECT_EQ(reader->chunks_per_frame(), c.chunks_per_frame);
      std::vector<unsigned char> frame(cells * value_size);
      for (std::size_t t = 0; t < steps; ++t) {
        std::fill(frame.begin(), frame.end(), 0xAA);
        ASSERT_TRUE(reader->read(t, frame.data())) << name << " step " << t;
        // Bit for bit, the NaN included.
        EXPECT_EQ(std::memcmp(frame.data(), expected.data() + t * frame.size(), frame.size()), 0)
            << name << " step " << t;
        for (const std::size_t i : {std::size_t{0}, std::size_t{17}, cells - 1}) {
          const double got = single ? reinterpret_cast<const float*>(frame.data())[i]
                                    : reinterpret_cast<const double*>(frame.data())[i];
          if (std::isnan(value_at(t, i)))
            EXPECT_TRUE(std::isnan(got));
          else
            EXPECT_EQ(got, value_at(t, i)) << name << " step " << t << " cell " << i;
        }
      }
      // A step past the end has no chunk.
      EXPECT_FALSE(reader->read(steps, frame.data()));
    }
  }
}

TEST(chunk_frame_reader, other_layouts_are_left_to_the_library) {
  test::TempDir dir;
  dir.write("p.cdl", product_cdl());
  ASSERT_EQ(run_command(dir.path(), "ncgen -4 -o plain.nc p.cdl").exit_status, 0);
  ASSERT_EQ(run_command(dir.path(), "nccopy -d1 -s -c time/2,lat/5,lon/7 plain.nc two_steps.nc").exit_status, 0);
  ASSERT_EQ(run_command(dir.path(), "nccopy -k classic plain.nc classic.nc").exit_status, 0);
  dir.write("f.cdl",
            "netcdf f {\ndimensions: time = 1 ; lat = 5 ; lon = 7 ;\nvariables:\n"
            "  float pr(time, lat, lon) ; pr:_Fletcher32 = \"true\" ; pr:_ChunkSizes = 1, 5, 7 ;\n}\n");
  ASSERT_EQ(run_command(dir.path(), "ncgen -4 -o fletcher.nc f.cdl").exit_status, 0);
  struct Case {
    std::string file, name;
    bool single;
  };
  const Case refused[] = {
      {"two_steps.nc", "pr", true},   // a chunk spans two steps
      {"classic.nc", "pr", true},     // no HDF5 in it
      {"fletcher.nc", "pr", true},    // a checksum filter
      {"plain.nc", "ps", false},      // integers, converted by the library
      {"plain.nc", "pr", false},      // 32-bit reals asked for as 64-bit ones
      {"plain.nc", "nothing", true},  // no such variable
  };
  for (const Case& c : refused)
    EXPECT_EQ(ChunkFrameReader::open((dir / c.file).string(), c.name, rows, cols, c.single), nullptr)
        << c.file << " " << c.name;
  EXPECT_EQ(ChunkFrameReader::open((dir / "plain.nc").string(), "pr", rows + 1, cols, true), nullptr);

  // Never written: no chunk, so the library's fill values.
  std::unique_ptr<ChunkFrameReader> unwritten =
      ChunkFrameReader::open((dir / "plain.nc").string(), "pe", rows, cols, true);
  ASSERT_NE(unwritten, nullptr);
  std::vector<float> frame(cells);
  EXPECT_FALSE(unwritten->read(0, frame.data()));
}

// Through the whole conversion: a compressed file with a step never written gives that
// frame from the library (missing values, written as 0) and the others from the chunks.
TEST(chunk_frame_reader, conversion_reads_a_step_without_chunk_through_the_library) {
  test::TempDir dir;
  const fs::path nc_path = dir / "gap.nc";
  int id = -1, time_dim = -1, lat_dim = -1, lon_dim = -1, time = -1, lat = -1, lon = -1, pr = -1;
  ASSERT_EQ(nc_create(nc_path.c_str(), NC_CLOBBER | NC_NETCDF4, &id), NC_NOERR);
  ASSERT_EQ(nc_def_dim(id, "time", NC_UNLIMITED, &time_dim), NC_NOERR);
  ASSERT_EQ(nc_def_dim(id, "lat", rows, &lat_dim), NC_NOERR);
  ASSERT_EQ(nc_def_dim(id, "lon", cols, &lon_dim), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "time", NC_DOUBLE, 1, &time_dim, &time), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "lat", NC_DOUBLE, 1, &lat_dim, &lat), NC_NOERR);
  ASSERT_EQ(nc_def_var(id, "lon", NC_DOUBLE, 1, &lon_dim, &lon), NC_NOERR);
  const int dims[3] = {time_dim, lat_dim, lon_dim};
  ASSERT_EQ(nc_def_var(id, "pr", NC_FLOAT, 3, dims, &pr), NC_NOERR);
  const std::size_t chunk[3] = {1, rows, cols};
  ASSERT_EQ(nc_def_var_chunking(id, pr, NC_CHUNKED, chunk), NC_NOERR);
  ASSERT_EQ(nc_def_var_deflate(id, pr, 1, 1, 1), NC_NOERR);
  const auto units = [&](int var, const std::string& text) {
    return nc_put_att_text(id, var, "units", text.size(), text.c_str());
  };
  ASSERT_EQ(units(time, "hours since 2018-01-01 00:00:00"), NC_NOERR);
  ASSERT_EQ(units(lat, "degrees_north"), NC_NOERR);
  ASSERT_EQ(units(lon, "degrees_east"), NC_NOERR);
  ASSERT_EQ(units(pr, "mm"), NC_NOERR);
  const double times[steps] = {1, 2, 3}, lats[rows] = {43, 43.5, 44, 44.5, 45},
               lons[cols] = {-80, -79.5, -79, -78.5, -78, -77.5, -77};
  ASSERT_EQ(nc_put_var_double(id, lat, lats), NC_NOERR);
  ASSERT_EQ(nc_put_var_double(id, lon, lons), NC_NOERR);
  const std::size_t time_start = 0, time_count = steps;
  ASSERT_EQ(nc_put_vara_double(id, time, &time_start, &time_count, times), NC_NOERR);
  std::vector<float> values(cells);
  for (const std::size_t t : {std::size_t{0}, std::size_t{2}}) {  // step 1 stays unwritten
    for (std::size_t i = 0; i < cells; ++i) values[i] = static_cast<float>(t * 100 + i) * 0.25f;
    const std::size_t start[3] = {t, 0, 0}, count[3] = {1, rows, cols};
    ASSERT_EQ(nc_put_vara_float(id, pr, start, count, values.data()), NC_NOERR);
  }
  ASSERT_EQ(nc_close(id), NC_NOERR);
  {
    // As in the conversion: the file is open in the NetCDF library meanwhile.
    ASSERT_EQ(nc_open(nc_path.c_str(), NC_NOWRITE, &id), NC_NOERR);
    std::unique_ptr<ChunkFrameReader> reader = ChunkFrameReader::open(nc_path.string(), "pr", rows, cols, true);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->read(0, values.data()));
    EXPECT_FALSE(reader->read(1, values.data()));
    reader.reset();
    EXPECT_EQ(nc_close(id), NC_NOERR);
  }

  ConvertOptions options;
  options.input = nc_path.string();
  options.not_accumulated = true;
  const std::string summary = netcdf_to_r2c(options, (dir / "gap.r2c").string(), false);
  EXPECT_NE(summary.find(", 35 missing values written as 0"), std::string::npos) << summary;
  const std::vector<test::ReadFrame> frames = test::read_all_frames(dir / "gap.r2c");
  ASSERT_EQ(frames.size(), steps);
  EXPECT_EQ(frames[1].values, std::vector<float>(cells, 0.0f));
  for (const std::size_t t : {std::size_t{0}, std::size_t{2}})
    for (std::size_t r = 0; r < rows; ++r)
      for (std::size_t c = 0; c < cols; ++c)
        ASSERT_EQ(frames[t].values[r * cols + c], static_cast<float>(t * 100 + r * cols + c) * 0.25f)
            << "step " << t << " row " << r << " column " << c;
}

}  // namespace
}  // namespace vrenk::convert
