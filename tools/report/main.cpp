// vrenk_report: what vrenk's merge did to each day and cell, as tables and one page.
#include <cstdio>
#include <string>
#include <vector>

#include "overview/overview.hpp"
#include "report_options.hpp"
#include "report_run.hpp"
#include "tool_version.hpp"

int main(int argc, char** argv) {
  using namespace vrenk::report;
  const std::vector<std::string> args(argv + 1, argv + argc);
  ReportOptions options;
  std::string error;
  if (!parse_report_options(args, options, error)) {
    std::fprintf(stderr, "vrenk_report: %s\n%s", error.c_str(), report_usage());
    return 2;
  }
  if (options.help) {
    std::fputs(report_usage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("vrenk_report %s\n", vrenk::tools::version);
    return 0;
  }
  return options.overview ? run_overview(options) : run_report(options);
}
