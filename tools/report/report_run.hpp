#pragma once
// One run of vrenk_report: read the project as vrenk reads it, then write the report
// folder. Returns the exit status.
#include "report_options.hpp"

namespace vrenk::report {

int run_report(const ReportOptions& options);

}  // namespace vrenk::report
