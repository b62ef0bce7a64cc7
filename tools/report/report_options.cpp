#include "report_options.hpp"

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
  std::vector<std::string> positional;
  bool project_given = false;
  bool out_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&](std::string& target, bool& given) {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = a + " needs a directory";
        return false;
      }
      target = args[++i];
      given = true;
      return true;
    };
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--version") {
      options.version = true;
    } else if (a == "--quiet" || a == "-q") {
      options.quiet = true;
    } else if (a == "--project") {
      if (!value(options.project, project_given)) return false;
    } else if (a == "--out") {
      if (!value(options.out, out_given)) return false;
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() > 2) {
    error = "too many arguments";
    return false;
  }
  if (!positional.empty()) {
    if (project_given) {
      error = "the project is given twice";
      return false;
    }
    options.project = positional[0];
  }
  if (positional.size() == 2) {
    if (out_given) {
      error = "the report folder is given twice";
      return false;
    }
    options.out = positional[1];
  }
  return true;
}

}  // namespace vrenk::report
