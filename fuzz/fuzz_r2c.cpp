// The r2c reader on arbitrary files, as the run driver drives it: header mode, then frame
// mode hour after hour until the file is closed. An input holding a form feed is split
// there into two files, read side by side like the hourly and the daily input, so that
// files with different grids share the frame buffer. A stop with a message is a normal
// outcome; after every call the buffer must cover the frame dimensions in use, and a call
// that reads no frame must leave it as it was.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal.hpp"
#include "common/run_state.hpp"
#include "common/zeroed_floats.hpp"
#include "fuzz_support.hpp"
#include "gridio/r2c_reader.hpp"
#include "gridio/r2c_reader_state.hpp"

namespace {

using namespace vrenk;

constexpr int max_hours = 200;

struct Input {
  std::int32_t unit;
  std::int32_t slot;
};
constexpr Input inputs[] = {{295, 65}, {298, 68}};

void check_buffer(const Run& run) {
  FUZZ_CHECK(run.inarray.exists());
  FUZZ_CHECK(run.inarray.rows() >= run.geometry.ycount_temp);
  FUZZ_CHECK(run.inarray.cols() >= run.geometry.xcount_temp);
}

// Bit for bit, so that a NaN read from a file equals itself.
bool same_bits(const ZeroedFloats& a, const ZeroedFloats& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

bool is_open(const R2cReaderState& state, std::int32_t unit) {
  const R2cUnit& u = state.units[static_cast<std::size_t>(unit)];
  return u.file && u.file->is_open();
}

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
  run.inarray.create(run.iyr, run.ixr);

  R2cReaderState state;
  try {
    for (int f = 0; f < files; ++f) {
      const std::string name = "input" + std::to_string(f) + ".r2c";
      run.fln.set(inputs[f].slot, fuzz::write_input(name, texts[f]));
      bool found = false;
      read_r2c(run, state, inputs[f].unit, inputs[f].slot, '1', 0, found);
      check_buffer(run);
    }
    for (std::int32_t hour = 1; hour <= max_hours; ++hour) {
      bool any_open = false;
      for (int f = 0; f < files; ++f) {
        if (!is_open(state, inputs[f].unit)) continue;
        any_open = true;
        // A call that reads no frame leaves the buffer as it was.
        const ZeroedFloats before = run.inarray.cells();
        bool found = false;
        read_r2c(run, state, inputs[f].unit, inputs[f].slot, '0', hour, found);
        check_buffer(run);
        if (!found) FUZZ_CHECK(same_bits(run.inarray.cells(), before));
      }
      if (!any_open) break;
    }
  } catch (const fatal_stop&) {
  } catch (const file_error&) {
  }
  return 0;
}
