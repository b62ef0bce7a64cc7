#include "driver/run_driver.hpp"

#include <malloc.h>

#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "common/creation_time.hpp"
#include "common/fatal.hpp"
#include "common/free_line.hpp"
#include "common/held_room.hpp"
#include "common/text.hpp"
#include "driver/banner.hpp"
#include "driver/event_loop.hpp"
#include "driver/session.hpp"

namespace vrenk {

namespace {

constexpr const char* kDebugLog = "debug/vrenk_debug.txt";
constexpr const char* kDailyVsHourly = "debug/vrenk_daily_vs_hrly.txt";

void open_debug_file(Run& run, OutputFile& file, const char* path) {
  int error_code = 0;
  if (!file.open(path, error_code)) {
    const std::string what = free_line("Unable to create the file", path, "-", std::strerror(error_code));
    fatal(run.console, {what, "The directory debug must exist in the working directory",
                        "Program aborted in vrenk: a debug file cannot be opened"});
  }
}

// An empty value counts as unset; any other value that is not a count of seconds stops
// the run rather than silently giving outputs that differ from run to run.
void fix_creation_time(Session& session, const char* source_date_epoch) {
  if (source_date_epoch == nullptr || *source_date_epoch == '\0') return;
  session.writer.fixed_creation_time = utc_time_of_epoch(source_date_epoch);
  if (!session.writer.fixed_creation_time)
    fatal(session.run.console,
          {std::string("ERROR: SOURCE_DATE_EPOCH is \"") + first_chars(source_date_epoch, 40) + "\"",
           "It must be a whole number of seconds since 1970-01-01 00:00:00 UTC (digits only, at most 253402300799),",
           "or empty or unset to write the local time as the outputs' :CreationDate",
           "Program aborted in vrenk: bad SOURCE_DATE_EPOCH"});
}

void start_up(Session& session, const char* source_date_epoch) {
  Run& run = session.run;
  run.console.empty();
  write_banner(run.console);
  run.console.empty();
  fix_creation_time(session, source_date_epoch);
  run.debug_level = 1;
  run.event_count = 1;
  run.id = 1;
  open_debug_file(run, run.debug_log, kDebugLog);
  open_debug_file(run, run.daily_vs_hrly, kDailyVsHourly);
  run.fln.set(99, "event/event.evt");
}

void end_of_run(Session& session) {
  // Written out first: a file that cannot be written stops the run before "Normal end".
  session.run.debug_log.flush();
  session.run.daily_vs_hrly.flush();
  session.flush_outputs();
  Console& console = session.run.console;
  console.empty();
  write_banner(console);
  console.empty();
  write_disclaimer(console);
  console.flush();
}

}  // namespace

int run_vrenk(std::ostream& out, std::istream& in, const RunOptions& options) {
  // Under a limit on the process's memory, a helper thread's first allocation would reserve
  // an arena of 64 MB of address space of its own, where the run's own thread may need
  // that room next; the few allocations of the helpers share the run's arena instead.
  if (memory_limited()) ::mallopt(M_ARENA_MAX, 1);
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(out, in);
  } catch (const std::bad_alloc&) {
    out << "Warning: error with allocation of area12a arrays in spl9\n";
    out.flush();
    return 1;
  }
  session->merge.fill.set_method(options.fill_dry);
  using Threads = RunOptions::Threads;
  session->inputs.read_ahead = session->inputs.read_ahead && options.threads != Threads::never;
  session->writer.parallel_rows = session->inputs.read_ahead;  // the same: where a second core works
  if (options.threads == Threads::always) {
    session->inputs.read_ahead_min_cells = 0;
    session->inputs.read_ahead_min_laps = 0;
    session->inputs.split_scan_bytes = 0;
    session->writer.parallel_block_bytes = 1;
  }
  try {
    start_up(*session, options.source_date_epoch);
    run_event_loop(*session);
    end_of_run(*session);
    return 0;
  } catch (const fatal_stop&) {
    // The message lines are on the console already.
  } catch (const file_error& e) {
    session->run.console.line("ERROR: the file " + e.path + " cannot be read or written: " + e.what());
    session->run.console.line("Program aborted: file error");
  } catch (const std::bad_alloc&) {
    session->run.console.line("ERROR: not enough memory for the arrays of this run");
    session->run.console.line("Program aborted: allocation failed");
  } catch (const std::exception& e) {
    // A condition no part of the program expects; stop cleanly rather than abort.
    session->run.console.line(std::string("ERROR: internal error: ") + e.what());
    session->run.console.line("Program aborted");
  }
  session->flush_quietly();
  out.flush();
  return 1;
}

}  // namespace vrenk
