#pragma once
// The program's entry point: start-up, the event loop, and the end of the run.
#include <iosfwd>

#include "driver/dry_fill.hpp"

namespace vrenk {

/// How a run may use the machine; what it writes is the same either way.
struct RunOptions {
  /// Where a second core exists, helper threads read the inputs ahead, count a large
  /// file's frames in halves and format large frames' rows in halves: by default only for
  /// frames large enough that handing them between threads pays, or always, or never.
  enum class Threads { where_they_pay, always, never };
  Threads threads = Threads::where_they_pay;
  // The value of the environment variable SOURCE_DATE_EPOCH (nullptr when unset): when set,
  // the outputs' :CreationDate is that instant in UTC instead of the local time, so that a
  // run on the same inputs gives the same files.
  const char* source_date_epoch = nullptr;
  /// How dry cell-days are filled (`--fill-dry`); none by default.
  FillMethod fill_dry;
};

/// Runs vrenk in the current directory. Returns the exit status: 0 after a normal end,
/// 1 after a fatal stop (everything written before it is flushed to its file).
int run_vrenk(std::ostream& out, std::istream& in, const RunOptions& options = {});

}  // namespace vrenk
