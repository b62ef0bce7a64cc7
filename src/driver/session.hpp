#pragma once
// Everything one run of the program owns: the shared records and the state of each part.
#include <cstdint>
#include <iosfwd>

#include "common/run_state.hpp"
#include "driver/merge_step.hpp"
#include "event/event_settings.hpp"
#include "gridio/merge_schedule.hpp"
#include "gridio/r2c_writer.hpp"

namespace vrenk {

struct Session {
  Session(std::ostream& out, std::istream& in) : run(out, in) {}

  /// Flushes, closes and renames into place the output files of the writer (at the end of
  /// each event); throws on a write error.
  void flush_outputs() { writer.close_all(); }
  /// Flushes every open file as far as possible, for the stop path.
  void flush_quietly() noexcept {
    writer.flush_quietly();
    run.debug_log.flush_quietly();
    run.daily_vs_hrly.flush_quietly();
  }

  Run run;
  EventState event;
  ProgramInputs inputs;
  R2cWriterState writer;
  MergeState merge;
  std::int32_t day_of_year = 0;  // the clock's day number, kept for the whole run
};

}  // namespace vrenk
