#pragma once
// The program's entry point: start-up, the event loop, and the end of the run.
#include <iosfwd>

namespace vrenk {

/// Runs vrenk in the current directory. Returns the exit status: 0 after a normal end,
/// 1 after a fatal stop (everything written before it is flushed to its file).
/// `source_date_epoch` is the value of the environment variable SOURCE_DATE_EPOCH
/// (nullptr when unset): when set, the outputs' :CreationDate is that instant in UTC
/// instead of the local time, so that a run on the same inputs gives the same files.
int run_vrenk(std::ostream& out, std::istream& in, const char* source_date_epoch = nullptr);

}  // namespace vrenk
