// The program's r2c reading on arbitrary files, as the event loop drives it: header mode,
// then frame mode hour after hour until every file has ended. An input holding a form feed
// is split there into two files, read side by side like the hourly and the daily input,
// whose header reads share the time reference. A stop with a message is a normal outcome;
// every frame handed out must have its file's grid, and an hour without a due frame must
// read nothing. Frames are looked at where the reader holds them, never copied: a header
// may declare millions of columns.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "common/run_state.hpp"
#include "fuzz_support.hpp"
#include "gridio/r2c_reader.hpp"

namespace {

using namespace vrenk;

constexpr int max_hours = 200;

struct Input {
  std::int32_t unit;
  std::int32_t slot;
};
constexpr Input inputs[] = {{295, 65}, {298, 68}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  const std::size_t split = input.find('\f');
  const std::string_view texts[] = {input.substr(0, split),
                                    split == std::string_view::npos ? std::string_view{} : input.substr(split + 1)};
  const int files = split == std::string_view::npos ? 1 : 2;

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
        FUZZ_CHECK(static_cast<bool>(read) == due);
        FUZZ_CHECK(unit.frames_read == read_before + (due ? 1 : 0));
        if (read) {
          FUZZ_CHECK(read.values->rows() == unit.ycount);
          FUZZ_CHECK(read.values->cols() == unit.xcount);
        }
      }
      if (!any_open) break;
    }
  } catch (const fatal_stop&) {
  } catch (const file_error&) {
  }
  return 0;
}
