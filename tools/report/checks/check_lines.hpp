#pragma once
// The lines of the checklist, one function each, in the files of their kind: the output
// (`output_check.cpp`), the inputs' frames and days (`input_checks.cpp`), their series
// against the run's days, grid and period (`series_checks.cpp`), their values
// (`value_checks.cpp`), and the balance of the merge (`balance_checks.cpp`). The order of
// the lines and their ids are in `checklist.cpp`.
#include "checks/checklist.hpp"

namespace vrenk::report {

CheckLine output_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine frames_read_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine hourly_frames_per_day_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine grids_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine stamps_in_period_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine days_line_up_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine negative_values_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine hourly_rain_removed_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine undistributed_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine filled_check(const SeasonReport& report, const SeasonSummary& summary);  // fill_check.cpp
CheckLine ratios_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine asterisks_check(const SeasonReport& report, const SeasonSummary& summary);
CheckLine day_sums_check(const SeasonReport& report, const SeasonSummary& summary);

}  // namespace vrenk::report
