#pragma once
// vrenk_report --overview OUT DIR...: the reports of many projects (basins, ensemble
// members) side by side: one page and one table with a row per project, from the
// summary.csv that vrenk_report wrote in each project's report folder.
#include "report_options.hpp"

namespace vrenk::report {

/// Writes OUT/overview.csv and OUT/index.html; returns the exit status.
int run_overview(const ReportOptions& options);

}  // namespace vrenk::report
