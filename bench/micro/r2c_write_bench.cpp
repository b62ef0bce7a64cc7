// Writing output frames: 100 x 100 cells of mostly dry hours in the layout every output
// frame uses (6 columns, 2 decimals), through the program's writing into a file, and
// through the library's writer into /dev/null (the formatting, without the disk).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gridio/r2c_writer.hpp"
#include "r2c/r2c.hpp"

namespace {

constexpr int grid_side = 100;
constexpr std::int32_t frames_per_file = 2000;  // keeps the file in /tmp small

// About one cell in six wet, with amounts of a few millimetres.
std::vector<float> rain_frame(unsigned seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution wet(1.0 / 6.0);
  std::gamma_distribution<float> amount(0.6f, 3.0f);
  std::vector<float> cells(static_cast<std::size_t>(grid_side * grid_side));
  for (float& cell : cells) cell = wet(random) ? amount(random) : 0.0f;
  return cells;
}

void write_frames_to_file(benchmark::State& bench) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("vrenk_write_bench_" + std::to_string(::getpid()) + ".r2c")).string();
  std::ostringstream console_out;
  std::istringstream keyboard;
  vrenk::Run run(console_out, keyboard);
  run.debug_level = 0;
  run.fln.set(10, path);
  run.ixr = run.iyr = grid_side;
  vrenk::r2c::Header header;
  header.writtenby = "vrenk.exe";
  header.name = "Precipitation";
  header.projection = "LatLong";
  header.ellipsoid = "WGS84";
  header.sourcefile = "hourly.r2c";
  header.unitconversion = vrenk::r2c::Number::fixed(1.0, 6);
  header.xorigin = vrenk::r2c::Number::fixed(-80.0f, 6);
  header.yorigin = vrenk::r2c::Number::fixed(45.0f, 6);
  header.xdelta = header.ydelta = vrenk::r2c::Number::fixed(0.1f, 6);
  header.xcount = header.ycount = grid_side;
  header.attributes = {{"Class", 1}};
  const std::vector<float> cells = rain_frame(17);
  const vrenk::FrameStamp stamp{2018, 7, 15, 13};
  vrenk::R2cWriterState state;
  auto create = [&] { vrenk::create_r2c_output(run, state, 40, 10, header, 9); };

  // The file is written under its temporary name until it is closed.
  const std::string partial = path + ".partial";
  const auto written = [&] {
    state.files.at(40).writer->flush_quietly();
    return std::filesystem::file_size(partial);
  };
  create();
  const auto header_bytes = written();
  std::int32_t frame_no = 0;
  std::int64_t frames = 0;
  std::uintmax_t bytes = 0;
  for (auto _ : bench) {
    if (frame_no == frames_per_file) {
      bench.PauseTiming();
      bytes += written() - header_bytes;
      create();
      frame_no = 0;
      bench.ResumeTiming();
    }
    ++frame_no;
    vrenk::write_frame(run, state, 40, 10, 9000, frame_no, stamp, cells);
    ++frames;
  }
  bytes += written() - header_bytes;
  state.close_all();
  std::filesystem::remove(path);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  bench.SetItemsProcessed(frames);
}
BENCHMARK(write_frames_to_file);

void format_rows_to_dev_null(benchmark::State& bench) {
  const std::vector<float> cells = rain_frame(29);
  vrenk::r2c::Header header;
  header.xcount = header.ycount = grid_side;
  vrenk::r2c::WriteOptions options;
  options.threads = false;
  auto writer = vrenk::r2c::Writer::create("/dev/null", header, vrenk::r2c::Layout::fixed(6, 2), options);
  std::int64_t frames = 0;
  for (auto _ : bench) {
    writer.write(vrenk::FrameStamp{2018, 7, 15, 13}, cells);
    ++frames;
  }
  writer.close();
  // The rows of a frame: 7 characters a value and a new line each.
  bench.SetBytesProcessed(frames * grid_side * (grid_side * 7 + 1));
  bench.SetItemsProcessed(frames);
}
BENCHMARK(format_rows_to_dev_null);

}  // namespace

BENCHMARK_MAIN();
