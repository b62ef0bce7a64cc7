#pragma once
// The program's entry point: start-up, the event loop, and the end of the run.
#include <iosfwd>

namespace vrenk {

/// Runs vrenk in the current directory. Returns the exit status: 0 after a normal end,
/// 1 after a fatal stop (everything written before it is flushed to its file).
int run_vrenk(std::ostream& out, std::istream& in);

}  // namespace vrenk
