// r2c files of arbitrary bytes, read twice. First through the library's face as a
// newcomer's loop reads them: every frame has the header's grid and its number in order,
// the end stays the end, the count does not change, and a seek back gives the first frame
// again. Then through the program's reading, as the event loop drives it: the event's inputs
// opened, then walked hour by hour; an input holding a form feed is split there into two
// files, the hourly and the daily input, whose header reads share the time reference (one
// file without a form feed is both). A fault of a file, or a stop with a message, is a
// normal outcome; every frame handed out must have its file's grid, and be counted by its
// input as read. Frames are looked at where the reader holds them, never copied: a header
// may declare millions of columns.
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "common/fatal.hpp"
#include "common/run_state.hpp"
#include "fuzz_support.hpp"
#include "gridio/merge_schedule.hpp"
#include "r2c/r2c.hpp"

namespace {

using namespace vrenk;

constexpr int max_hours = 200;
constexpr int max_frames = 400;

// Checks every frame the walk hands out against its input's tally.
struct Checker final : project::HourVisitor {
  explicit Checker(const ProgramInputs& inputs) : inputs_(inputs) {}
  void daily_frame(const project::MergeHour&, const r2c::Frame& frame) override {
    check(inputs_.event->daily().tally(), frame, ++daily_);
  }
  void hourly_frame(const project::MergeHour&, const r2c::Frame& frame) override {
    check(inputs_.event->hourly().tally(), frame, ++hourly_);
  }
  static void check(const project::InputTally& tally, const r2c::Frame& frame, std::int64_t taken) {
    FUZZ_CHECK(tally.frames_read == taken);
    FUZZ_CHECK(frame.rows == tally.rows);
    FUZZ_CHECK(frame.cols == tally.cols);
  }
  const ProgramInputs& inputs_;
  std::int64_t daily_ = 0, hourly_ = 0;
};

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

  ProgramInputs inputs;
  try {
    for (int f = 0; f < files; ++f)
      run.fln.set(f == 0 ? kHourlySlot : kDailySlot, fuzz::write_input("input" + std::to_string(f) + ".r2c", texts[f]));
    if (files == 1) run.fln.set(kDailySlot, run.fln[kHourlySlot]);
    open_event_inputs(run, inputs);
    FUZZ_CHECK(inputs.event->hourly().tally().due_hour == 1);
    FUZZ_CHECK(inputs.event->daily().tally().frames_read == 0);
    Checker checker(inputs);
    walk_event_hours(run, inputs, max_hours, checker);
  } catch (const fatal_stop&) {
  } catch (const file_error&) {
  }
  return 0;
}
