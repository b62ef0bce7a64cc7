#pragma once
// The command line of vrenk_report.
#include <string>
#include <vector>

namespace vrenk::report {

struct ReportOptions {
  std::string project = ".";  // the project directory, where vrenk ran
  std::string out;            // the report folder; empty: PROJECT/report
  bool quiet = false;
  bool help = false;
  bool version = false;
};

/// Parses the arguments after the program name; false with `error` set on bad usage.
bool parse_report_options(const std::vector<std::string>& args, ReportOptions& options, std::string& error);

/// The usage text for --help.
const char* report_usage();

}  // namespace vrenk::report
