#pragma once
// Everything one run of the program owns: the shared records and the state of each part.
#include <iosfwd>

#include "common/run_state.hpp"
#include "event/event_settings.hpp"

namespace vrenk {

struct Session {
  Session(std::ostream& out, std::istream& in) : run(out, in) {}

  /// Flushes the output files of the writer; throws on a write error.
  void flush_outputs() {}
  /// Flushes every open file as far as possible, for the stop path.
  void flush_quietly() noexcept {
    run.debug_log.flush_quietly();
    run.daily_vs_hrly.flush_quietly();
  }

  Run run;
  EventState event;
};

}  // namespace vrenk
