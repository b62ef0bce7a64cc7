// r2c files of arbitrary bytes, read twice. First through the library's face as a
// newcomer's loop reads them: every frame has the header's grid and its number in order,
// the end stays the end, the count does not change, and a seek back gives the first frame
// again. Then through the program's reading, as the event loop drives it: header mode, then
// frame mode hour after hour until every file has ended; an input holding a form feed is
// split there into two files, read side by side like the hourly and the daily input, whose
// header reads share the time reference. A fault of a file, or a stop with a message, is a
// normal outcome; every frame handed out must have its file's grid, and an hour without a
// due frame must read nothing. Frames are looked at where the reader holds them, never
// copied: a header may declare millions of columns.
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "common/run_state.hpp"
#include "fuzz_support.hpp"
#include "gridio/r2c_reader.hpp"
#include "r2c/r2c.hpp"

namespace {

using namespace vrenk;

constexpr int max_hours = 200;
constexpr int max_frames = 400;

struct Input {
  std::int32_t unit;
  std::int32_t slot;
};
constexpr Input inputs[] = {{295, 65}, {298, 68}};

void read_through_the_library(const std::string& path, bool threads) {
  r2c::ReadOptions options;
  options.threads = threads;
  options.read_ahead_min_cells = 0;
  options.read_ahead_min_laps = 0;
  options.split_scan_bytes = 1;
  options.asterisks_as_nan = threads;
  try {
    auto reader = r2c::Reader::open(path, options);
    const std::int64_t count = reader.frame_count();
    const r2c::Header& header = reader.header();
    std::int64_t read = 0;
    std::optional<float> first_value;
    while (const auto frame = reader.next()) {
      ++read;
      FUZZ_CHECK(frame->number == read);
      FUZZ_CHECK(frame->rows == header.rows() && frame->cols == header.cols());
      FUZZ_CHECK(frame->values.size() == static_cast<std::size_t>(frame->rows) * static_cast<std::size_t>(frame->cols));
      if (read == 1 && !frame->values.empty()) first_value = frame->values[0];
      if (read == max_frames) return;
    }
    FUZZ_CHECK(!reader.next().has_value());
    FUZZ_CHECK(!reader.upcoming().has_value());
    FUZZ_CHECK(reader.frame_count() == count);
    if (read == 0) return;
    reader.seek(1);
    const auto again = reader.next();
    FUZZ_CHECK(again.has_value() && again->number == 1);
    if (first_value && !std::isnan(*first_value)) FUZZ_CHECK(again->values[0] == *first_value);
  } catch (const r2c::error&) {
  } catch (const file_error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  const std::size_t split = input.find('\f');
  const std::string_view texts[] = {input.substr(0, split),
                                    split == std::string_view::npos ? std::string_view{} : input.substr(split + 1)};
  const int files = split == std::string_view::npos ? 1 : 2;

  const std::string first = fuzz::write_input("input0.r2c", texts[0]);
  read_through_the_library(first, false);
  // Reading ahead starts threads, which cost more than the read of a small file: one input
  // in four (by its length) is read so as well.
  if (size % 4 == 0) read_through_the_library(first, true);

  std::ostringstream out;
  std::istringstream keyboard("\n");
  Run run(out, keyboard);
  // No debug log: the reader writes to it only when it is open, and its 1 MB buffer would
  // cost more than the read of a small file.
  // The run's grid: 3 columns by 2 rows, as a pdl file would define it.
  run.pdl_grid.xcount = run.ixr = 3;
  run.pdl_grid.ycount = run.iyr = 2;
  run.pdl_grid.xdelta = run.pdl_grid.ydelta = 1.0f;

  R2cReaderState state;
  try {
    for (int f = 0; f < files; ++f) {
      const std::string name = "input" + std::to_string(f) + ".r2c";
      run.fln.set(inputs[f].slot, fuzz::write_input(name, texts[f]));
      open_r2c_input(run, state, inputs[f].unit, inputs[f].slot);
      const R2cUnit& unit = state.units[static_cast<std::size_t>(inputs[f].unit)];
      FUZZ_CHECK(unit.frameHour == 1);
      FUZZ_CHECK(unit.frames_read == 0);
    }
    for (std::int32_t hour = 1; hour <= max_hours; ++hour) {
      bool any_open = false;
      for (int f = 0; f < files; ++f) {
        const R2cUnit& unit = state.units[static_cast<std::size_t>(inputs[f].unit)];
        if (!unit.is_open()) continue;
        any_open = true;
        const std::int64_t read_before = unit.frames_read;
        const bool due = unit.frameHour == hour;
        const FrameRead read = read_frame(run, state, inputs[f].unit, inputs[f].slot, hour);
        FUZZ_CHECK(read.has_value() == due);
        FUZZ_CHECK(unit.frames_read == read_before + (due ? 1 : 0));
        if (read) {
          FUZZ_CHECK(read->rows == unit.ycount);
          FUZZ_CHECK(read->cols == unit.xcount);
        }
      }
      if (!any_open) break;
    }
  } catch (const fatal_stop&) {
  } catch (const file_error&) {
  }
  return 0;
}
