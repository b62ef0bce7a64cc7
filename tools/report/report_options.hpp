#pragma once
// The command line of vrenk_report.
#include <string>
#include <vector>

namespace vrenk::report {

struct ReportOptions {
  std::string project = ".";  // the project directory, where vrenk ran
  std::string out;            // the report folder; empty: PROJECT/report
  bool quiet = false;
  // --cell ROW,COL: a cell whose hyetograph the page shows, rows and columns from 1.
  bool cell_given = false;
  int cell_row = 0, cell_col = 0;
  // --overview OUT DIR...: one page and one table of many projects' reports.
  bool overview = false;
  std::string overview_out;
  std::vector<std::string> overview_dirs;
  bool help = false;
  bool version = false;
};

/// Parses the arguments after the program name; false with `error` set on bad usage.
bool parse_report_options(const std::vector<std::string>& args, ReportOptions& options, std::string& error);

/// The usage text for --help.
const char* report_usage();

}  // namespace vrenk::report
