/*
 * Parses vrenk_report's arguments into ReportOptions through tools::CommandLine and holds the
 * usage text that --help prints. Option values are first gathered into local strings. A callback
 * given to outcome then throws tools::UsageError on a bad --cell or on clashing combinations, and
 * bad usage comes back as the outcome's kind and message. Afterwards the mode decides where the
 * positionals go: in overview mode they are all project directories, otherwise they are PROJECT
 * and OUT, filling what --project and --out did not.
 */
#include "report_options.hpp"

#include "command_line.hpp"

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
         "  sources.csv        the files the report was made from, their sizes and times\n"
         "\n"
         "  --project DIR  the project directory (default: the current directory)\n"
         "  --out DIR      the report folder (default: DIR/report)\n"
         "  --cell ROW,COL a cell (from 1; row 1 is a frame's first row) whose hyetograph\n"
         "                 the page shows, with the worst cells'\n"
         "  --overview OUT DIR...\n"
         "                 one page (OUT/index.html) and one table (OUT/overview.csv) of the\n"
         "                 reports of many projects: a row per project DIR, from the\n"
         "                 DIR/report/summary.csv that vrenk_report wrote there; a\n"
         "                 report older than its project's files is marked stale\n"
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
    // At most 7 digits keeps std::stoi inside int range, and allowing digits only rules out signs
    // and spaces: "12,30" gives row 12 and column 30, "0,5" fails the >= 1 test, and "12,30,4"
    // fails because "30,4" holds a comma.
    if (part.empty() || part.size() > 7 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    target = std::stoi(part);
    return target >= 1;
  };
  // On failure a field may already hold a value (the row when only the column is bad), but
  // cell_given stays false, so run_report never uses it.
  if (!whole(text.substr(0, comma), options.cell_row) || !whole(text.substr(comma + 1), options.cell_col)) return false;
  options.cell_given = true;
  return true;
}

}  // namespace

bool parse_report_options(const std::vector<std::string>& args, ReportOptions& options, std::string& error) {
  tools::CommandLine command_line("vrenk_report", report_usage());
  std::string project, out, cell, overview;
  std::vector<std::string> positional;
  command_line.value("--project", project, "a directory");
  command_line.value("--out", out, "a directory");
  command_line.value("--cell", cell, "ROW,COL: two whole numbers from 1, such as 12,30");
  command_line.value("--overview", overview, "the folder to write and at least one project directory");
  command_line.flag("-q,--quiet", options.quiet);
  command_line.positionals(positional);
  // The callback's checks run with every value already collected, so they can compare options with
  // each other and with the positionals.
  const auto outcome = command_line.outcome(args, [&] {
    if (!cell.empty() && !parse_cell(cell, options))
      throw tools::UsageError("--cell needs ROW,COL: two whole numbers from 1, such as 12,30");
    // Overview mode returns before the two-positional limit below: there every positional is a
    // project directory.
    if (!overview.empty()) {
      if (!project.empty() || !out.empty() || options.cell_given)
        throw tools::UsageError("--overview takes no --project, --out or --cell");
      if (positional.empty()) throw tools::UsageError("--overview needs at least one project directory");
      return;
    }
    // Outside overview mode each of PROJECT and OUT may come from an option or from its position,
    // but not from both; one positional together with --out is allowed, since it names only the
    // project.
    if (positional.size() > 2) throw tools::UsageError("too many arguments");
    if (!positional.empty() && !project.empty()) throw tools::UsageError("the project is given twice");
    if (positional.size() == 2 && !out.empty()) throw tools::UsageError("the report folder is given twice");
  });
  using Kind = tools::CommandLine::Outcome::Kind;
  // Help and version fall through and return true like a normal parse, leaving the caller to act
  // on them.
  options.help = outcome.kind == Kind::help;
  options.version = outcome.kind == Kind::version;
  if (outcome.kind == Kind::bad_usage) {
    error = outcome.message;
    return false;
  }
  // In overview mode project and out keep their defaults; the folder to write is the value of
  // --overview.
  if (!overview.empty()) {
    options.overview = true;
    options.overview_out = overview;
    options.overview_dirs = positional;
    return true;
  }
  // The checks above never let an option and its positional both be set, so this order decides
  // nothing; with neither, project keeps its "." default and out stays empty.
  if (!project.empty()) options.project = project;
  if (!out.empty()) options.out = out;
  if (!positional.empty()) options.project = positional[0];
  if (positional.size() == 2) options.out = positional[1];
  return true;
}

}  // namespace vrenk::report
