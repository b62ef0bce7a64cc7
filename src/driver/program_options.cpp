/*
 * Turns the arguments after the program's name into a ProgramRequest, and answers the requests
 * that are not a run. parse_program_arguments uses CLI11 with CLI11's own help flag removed and
 * extras allowed, so help, version, unknown arguments and bad values all come back as a request
 * kind with the program's own message rather than as CLI11's reaction. answer_request then prints
 * the usage or the version and maps the kind to the exit status. For a run it writes nothing and
 * returns 0.
 */
#include "driver/program_options.hpp"

#include <CLI/CLI.hpp>
#include <ostream>

namespace vrenk {

// Built once, on the first call, as a function-local static; every call returns a reference to
// that same string.
const std::string& program_usage() {
  static const std::string usage =
      "usage: vrenk [--fill-dry=METHOD]\n"
      "       vrenk --help | --version\n"
      "Runs in a modelling project's directory: reads event/event.evt and the files it\n"
      "names, and writes hourly frames whose sums over each day equal the daily frame,\n"
      "cell by cell, wherever the hourly values of that day add up to more than 0.\n"
      "\n"
      "  --fill-dry=METHOD  what a dry cell-day gets: one whose hourly values are all 0\n"
      "                     while its daily value is above 0 (a negative daily value, a\n"
      "                     missing code, is never filled):\n"
      "      none             (the default) nothing: its daily amount is not in the output\n"
      "      uniform          the daily amount in equal parts over the day's hours that\n"
      "                       have an hourly frame\n"
      "      neighbours[:R]   the timing of the wet cells within R cells (centre to centre;\n"
      "                       R from 1 to 50, default 3), each cell's hourly values divided\n"
      "                       by their sum, averaged with weights 1/d^2; where no cell\n"
      "                       within R is wet, the timing of the grid's mean hourly rain of\n"
      "                       that day; where no cell is wet, uniform\n"
      "                     The filled hours add up to the daily value, as every cell's.\n"
      "                     neighbours (R = 3) suits rain lost in places (a blocked\n"
      "                     beam, a missed storm core), uniform whole hours lost over\n"
      "                     the grid; the cost of neighbours grows with R^2.\n"
      "                     Per event, the console and debug/vrenk_debug.txt tell how much\n"
      "                     was filled and how, and the output header names the method\n"
      "                     (\":FillDry\"). Not for a daily grid interpolated from gauges\n"
      "                     over a radar hole: see the README.\n"
      "  --help             this text\n"
      "  --version          the version\n"
      "\n"
      "Exit status: 0 after a normal end, 1 when the run stopped (the console says why),\n"
      "2 after bad usage.\n";
  return usage;
}

ProgramRequest parse_program_arguments(const std::vector<std::string>& args) {
  using Kind = ProgramRequest::Kind;
  CLI::App app("vrenk", "vrenk");
  // Help and version are the program's own text, and unknown arguments are reported in
  // its own words: CLI11 collects them instead of stopping at them.
  app.set_help_flag();
  app.allow_extras(true);
  bool help = false;
  bool version = false;
  std::string fill_dry;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  // Zero or one value, so that a missing one is found here and said in the program's words.
  CLI::Option* fill =
      app.add_option("--fill-dry", fill_dry)->expected(0, 1)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  ProgramRequest request;
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // Any CLI11 parse error, such as a value given to a flag, becomes bad usage with CLI11's own
    // message.
    return {Kind::bad_usage, {}, e.what()};
  }
  // Help is checked before version, and both before leftover arguments: "vrenk --help --bogus"
  // prints the usage and exits 0.
  if (help) return {Kind::help, {}, {}};
  if (version) return {Kind::version, {}, {}};
  // Only the first leftover argument is reported, and "--" is passed over: "-x" gives "unknown
  // option -x", while "-" alone (size 1) or "file" gives "unexpected argument".
  for (const std::string& extra : app.remaining()) {
    if (extra == "--") continue;
    return {Kind::bad_usage,
            {},
            (extra.size() > 1 && extra[0] == '-' ? "unknown option " : "unexpected argument ") + extra};
  }
  // A count above zero with an empty value means "--fill-dry" was given with nothing after it,
  // which expected(0, 1) lets through to this check.
  if (fill->count() > 0) {
    if (fill_dry.empty()) return {Kind::bad_usage, {}, "--fill-dry needs a METHOD: none, uniform or neighbours[:R]"};
    try {
      // The method's text (for example "neighbours:3") is parsed here, and the FillMethodError's
      // message becomes the usage message.
      request.fill_dry = parse_fill_method(fill_dry);
    } catch (const FillMethodError& e) {
      return {Kind::bad_usage, {}, e.what()};
    }
  }
  // Without --fill-dry the request stays a run with the default FillMethod.
  return request;
}

// A run request ends the switch and returns 0 without writing, so a caller may pass any request
// here.
int answer_request(const ProgramRequest& request, std::ostream& out, std::ostream& err) {
  switch (request.kind) {
    case ProgramRequest::Kind::help:
      out << program_usage();
      return 0;
    case ProgramRequest::Kind::version:
      out << "vrenk " << VRENK_VERSION << '\n';
      return 0;
    case ProgramRequest::Kind::bad_usage:
      // The message comes first, then the full usage, both on the error stream.
      err << "vrenk: " << request.message << '\n' << program_usage();
      return 2;
    case ProgramRequest::Kind::run:
      break;
  }
  return 0;
}

}  // namespace vrenk
