#include "report_options.hpp"

#include "command_line.hpp"

namespace vrenk::report {

const char* report_usage() {
  return "usage: vrenk_report [--project DIR] [--out DIR] [--quiet] [PROJECT [OUT]]\n"
         "\n"
         "Reports what vrenk's merge did to each day and cell of a project: reads the\n"
         "event file chain, the hourly and daily inputs and the merged output as vrenk\n"
         "reads them, and writes to the report folder:\n"
         "  daily_balance.csv  one row per model day of every event\n"
         "  cells.csv          one row per grid cell, totals of the season\n"
         "  index.html         the answer, day charts and maps on one page\n"
         "\n"
         "  --project DIR  the project directory (default: the current directory)\n"
         "  --out DIR      the report folder (default: DIR/report)\n"
         "  --quiet        no progress bar\n"
         "  --help         this text\n"
         "  --version      the version\n"
         "\n"
         "Exit status: 0 report written, 1 bad input, 2 bad usage.\n";
}

bool parse_report_options(const std::vector<std::string>& args, ReportOptions& options, std::string& error) {
  tools::CommandLine command_line("vrenk_report", report_usage());
  std::string project, out;
  std::vector<std::string> positional;
  command_line.value("--project", project, "a directory");
  command_line.value("--out", out, "a directory");
  command_line.flag("-q,--quiet", options.quiet);
  command_line.positionals(positional);
  const auto outcome = command_line.outcome(args, [&] {
    if (positional.size() > 2) throw tools::UsageError("too many arguments");
    if (!positional.empty() && !project.empty()) throw tools::UsageError("the project is given twice");
    if (positional.size() == 2 && !out.empty()) throw tools::UsageError("the report folder is given twice");
  });
  using Kind = tools::CommandLine::Outcome::Kind;
  options.help = outcome.kind == Kind::help;
  options.version = outcome.kind == Kind::version;
  if (outcome.kind == Kind::bad_usage) {
    error = outcome.message;
    return false;
  }
  if (!project.empty()) options.project = project;
  if (!out.empty()) options.out = out;
  if (!positional.empty()) options.project = positional[0];
  if (positional.size() == 2) options.out = positional[1];
  return true;
}

}  // namespace vrenk::report
