// Reading speed of the r2c reader: the frame count scan of an input's header read, and the
// frames read hour by hour, as vrenk reads its inputs (`project::ScheduledInput`), over
// every frame of a file. The input is made once: 100 x 100 frames, hourly, values
// with 3 decimals and mostly zero as in real precipitation grids.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "project/event_inputs.hpp"

namespace {

constexpr int grid_size = 100;
constexpr int frame_total = 1200;  // 50 days of hours, about 72 MB

struct BenchFile {
  std::filesystem::path dir;
  std::string path;
  std::uintmax_t bytes = 0;

  BenchFile() {
    dir = std::filesystem::temp_directory_path() / ("vrenk-r2c-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "hourly.r2c").string();
    std::ofstream out(path, std::ios::binary);
    out << "########################################\n:FileType r2c  ASCII  EnSim 1.0\n#\n"
           ":Projection         Cartesian\n:xOrigin            0.000000\n:yOrigin            0.000000\n"
           ":xCount "
        << grid_size << "\n:yCount " << grid_size << "\n:xDelta 1.0\n:yDelta 1.0\n#\n:endHeader\n";
    std::mt19937 random(42);
    std::uniform_int_distribution<int> wet(0, 9);
    std::uniform_int_distribution<int> amount(1, 25000);
    constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::string row;
    char value[32];
    for (int k = 1; k <= frame_total; ++k) {
      int day = (k - 1) / 24 + 1;
      int month = 1;
      while (day > month_days[month - 1]) day -= month_days[month++ - 1];
      out << ":Frame " << k << ' ' << k << " \"2018/" << month << '/' << day << ' ' << (k - 1) % 24 << ":00:00.000\"\n";
      for (int r = 0; r < grid_size; ++r) {
        row.clear();
        for (int c = 0; c < grid_size; ++c) {
          // Rain falls on about a tenth of the cells.
          const int n = wet(random) == 0 ? std::snprintf(value, sizeof value, " %.3f", amount(random) / 1000.0)
                                         : std::snprintf(value, sizeof value, " %.3f", 0.0);
          row.append(value, static_cast<std::size_t>(n));
        }
        row += '\n';
        out << row;
      }
      out << ":EndFrame\n";
    }
    out.close();
    bytes = std::filesystem::file_size(path);
  }
  ~BenchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const BenchFile& bench_file() {
  static const BenchFile file;
  return file;
}

struct BenchRun {
  vrenk::project::ProjectFile file{"hourly.r2c", bench_file().path, 0};
  vrenk::project::Grid grid;
  vrenk::project::HourReference reference;
  vrenk::project::InputOptions options;
  BenchRun() {
    grid.definition.xcount = grid.columns = grid_size;
    grid.definition.ycount = grid.rows = grid_size;
    grid.definition.xdelta = grid.definition.ydelta = 1.0f;
  }
  vrenk::project::ScheduledInput open() {
    return vrenk::project::ScheduledInput::open(vrenk::project::InputRole::hourly, file, grid, reference, options);
  }
};

void header_scan(benchmark::State& state) {
  BenchRun bench;
  std::int64_t counted = 0;
  for (auto _ : state) {
    const vrenk::project::ScheduledInput input = bench.open();
    counted = input.tally().frames_in_file;
    benchmark::DoNotOptimize(counted);
  }
  if (counted != frame_total) state.SkipWithError("wrong frame count");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bench_file().bytes));
}
BENCHMARK(header_scan)->Unit(benchmark::kMillisecond);

// Argument 0: frames read when due, on the caller's thread (the parse alone); 1: read ahead
// on a thread of their own where a second core is free.
void frame_reading(benchmark::State& state) {
  BenchRun bench;
  bench.options.threads = bench.options.threads && state.range(0) == 1;
  bench.options.read_ahead_bytes = std::uint64_t{48} << 20;  // as the hourly input of an event
  int read = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::optional<vrenk::project::ScheduledInput> input;
    input.emplace(bench.open());
    state.ResumeTiming();
    read = 0;
    for (int hour = 1; hour <= frame_total; ++hour) {
      const auto frame = input->due(hour);
      if (frame) benchmark::DoNotOptimize(frame->values.data());
      read += frame ? 1 : 0;
    }
    state.PauseTiming();
    input.reset();
    state.ResumeTiming();
  }
  if (read != frame_total) state.SkipWithError("not every frame was read");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bench_file().bytes));
}
BENCHMARK(frame_reading)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
