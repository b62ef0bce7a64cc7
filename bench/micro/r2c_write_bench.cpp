// Writing output frames: 100 x 100 cells of mostly dry hours in the layout every output
// frame uses (code 9), through the writer into a file, and the row formatting alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gridio/r2c_writer.hpp"
#include "r2c/value_layout.hpp"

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
  run.out_header = {"vrenk.exe", "Precipitation", "LatLong", "WGS84", 0, "hourly.r2c", 1.0f};
  run.geometry = {-80.0f, 45.0f, 0.1f, 0.1f, grid_side, grid_side};
  run.outarray.create(grid_side, grid_side);
  const std::vector<float> cells = rain_frame(17);
  std::copy(cells.begin(), cells.end(), run.outarray.cells().begin());
  run.clock = {2018, 7, 15, 13};
  vrenk::R2cWriterState state;
  auto header = [&] { vrenk::write_r2c(run, state, 40, 10, 9000, 1, 0, 0, 1); };

  // The file is written under its temporary name until it is closed.
  const std::string partial = path + ".partial";
  const auto written = [&] {
    state.files.at(40).writer->flush_quietly();
    return std::filesystem::file_size(partial);
  };
  header();
  const auto header_bytes = written();
  std::int32_t frame_no = 0;
  std::int64_t frames = 0;
  std::uintmax_t bytes = 0;
  for (auto _ : bench) {
    if (frame_no == frames_per_file) {
      bench.PauseTiming();
      bytes += written() - header_bytes;
      header();
      frame_no = 0;
      bench.ResumeTiming();
    }
    ++frame_no;
    vrenk::write_r2c(run, state, 40, 10, 9000, 0, frame_no, 0, 9);
    ++frames;
  }
  bytes += written() - header_bytes;
  state.close_all();
  std::filesystem::remove(path);
  bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  bench.SetItemsProcessed(frames);
}
BENCHMARK(write_frames_to_file);

void format_rows_in_memory(benchmark::State& bench) {
  const std::vector<float> cells = rain_frame(29);
  const vrenk::ValueLayout layout = vrenk::value_layout(9);
  const std::size_t row = static_cast<std::size_t>(grid_side);
  std::vector<char> out(vrenk::row_text_size(layout, row) * row);
  std::size_t bytes = 0;
  for (auto _ : bench) {
    char* p = out.data();
    for (std::size_t r = 0; r < row; ++r) p += vrenk::format_row(cells.data() + r * row, row, layout, p);
    benchmark::DoNotOptimize(out.data());
    bytes += static_cast<std::size_t>(p - out.data());
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(format_rows_in_memory);

}  // namespace

BENCHMARK_MAIN();
