#pragma once
// vrenk's command line: without arguments the run is the program's classic run in the
// current directory; `--fill-dry=METHOD` fills dry cell-days (dry_fill.hpp), `--help` and
// `--version` answer and end. Bad usage is refused before anything is written, with the
// message and the usage on standard error and exit status 2, as the suite's tools do.
#include <iosfwd>
#include <string>
#include <vector>

#include "driver/dry_fill.hpp"

namespace vrenk {

/// What the command line asks for.
struct ProgramRequest {
  enum class Kind { run, help, version, bad_usage };
  Kind kind = Kind::run;
  FillMethod fill_dry;  // run: the method of --fill-dry
  std::string message;  // bad usage: what is wrong
};

/// Parses the arguments after the program's name.
ProgramRequest parse_program_arguments(const std::vector<std::string>& args);

/// The text of `vrenk --help`.
const std::string& program_usage();

/// Answers a request that is not a run: the usage (help) or "vrenk VERSION" on `out`, or
/// "vrenk: MESSAGE" and the usage on `err`. Returns the exit status: 0, or 2 after bad usage.
int answer_request(const ProgramRequest& request, std::ostream& out, std::ostream& err);

}  // namespace vrenk
