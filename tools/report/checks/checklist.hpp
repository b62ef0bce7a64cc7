#pragma once
// The go/no-go checklist at the top of the report: one line per thing that can go wrong
// in a merge, each green, amber or red, with its figure and, where it is not green, what
// to do. The page, the console and summary.csv all say the same lines.
#include <string>
#include <vector>

#include "checks/season_summary.hpp"
#include "reading/season_report.hpp"

namespace vrenk::report {

enum class CheckState { green, amber, red };

struct CheckLine {
  const char* id;     // a stable name: the column of summary.csv and the overview
  std::string title;  // what is checked, as the green case states it
  CheckState state = CheckState::green;
  std::string figure;      // what was found, with its numbers
  std::string what_to_do;  // empty when green
};

/// The checklist's lines, in the order the page shows them.
std::vector<CheckLine> make_checklist(const SeasonReport& report, const SeasonSummary& summary);

/// The ids of the lines, in order (the columns of summary.csv).
const std::vector<const char*>& checklist_ids();

/// "green", "amber" or "red".
const char* state_name(CheckState state);
/// The worst state of the lines.
CheckState overall_state(const std::vector<CheckLine>& lines);

}  // namespace vrenk::report
