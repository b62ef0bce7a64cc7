#include "report_options.hpp"

namespace vrenk::report {

const char* report_usage() {
  return "usage: vrenk_report [--project DIR] [--out DIR] [--cell ROW,COL] [--quiet] [PROJECT [OUT]]\n"
         "       vrenk_report --overview OUT DIR...\n"
         "\n"
         "Reports what vrenk's merge did to each day and cell of a project: reads the\n"
         "event file chain, the hourly and daily inputs and the merged output as vrenk\n"
         "reads them, and writes to the report folder:\n"
         "  daily_balance.csv  one row per model day of every event\n"
         "  cells.csv          one row per grid cell, totals of the season\n"
         "  index.html         the checklist, the answer, day charts, maps and hyetographs\n"
         "  summary.csv        one row: the checklist's states and the season's totals\n"
         "\n"
         "  --project DIR  the project directory (default: the current directory)\n"
         "  --out DIR      the report folder (default: DIR/report)\n"
         "  --cell ROW,COL a cell (from 1; row 1 is a frame's first row) whose hyetograph\n"
         "                 the page shows, with the worst cells'\n"
         "  --overview OUT DIR...\n"
         "                 one page (OUT/index.html) and one table (OUT/overview.csv) of the\n"
         "                 reports of many projects: a row per project DIR, from the\n"
         "                 DIR/report/summary.csv that vrenk_report wrote there\n"
         "  --quiet        no progress bar\n"
         "  --help         this text\n"
         "  --version      the version\n"
         "\n"
         "Exit status: 0 report written (whatever its checklist says), 1 nothing could be\n"
         "written, 2 bad usage.\n";
}

namespace {

// "ROW,COL", each a whole number from 1.
bool parse_cell(const std::string& text, ReportOptions& options) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const auto whole = [](const std::string& part, int& target) {
    if (part.empty() || part.size() > 7 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    target = std::stoi(part);
    return target >= 1;
  };
  if (!whole(text.substr(0, comma), options.cell_row) || !whole(text.substr(comma + 1), options.cell_col)) return false;
  options.cell_given = true;
  return true;
}

}  // namespace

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
    } else if (a == "--cell") {
      if (!parse_cell(i + 1 < args.size() ? args[i + 1] : std::string(), options)) {
        error = "--cell needs ROW,COL: two whole numbers from 1, such as 12,30";
        return false;
      }
      ++i;
    } else if (a == "--overview") {
      if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1][0] == '-') {
        error = "--overview needs the folder to write and at least one project directory";
        return false;
      }
      options.overview = true;
      options.overview_out = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option " + a;
      return false;
    } else {
      positional.push_back(a);
    }
  }
  if (options.overview) {
    if (project_given || out_given || options.cell_given) {
      error = "--overview takes no --project, --out or --cell";
      return false;
    }
    if (positional.empty()) {
      error = "--overview needs at least one project directory";
      return false;
    }
    options.overview_dirs = positional;
    return true;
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
