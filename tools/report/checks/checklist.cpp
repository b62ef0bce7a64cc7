#include "checks/checklist.hpp"

#include "checks/check_lines.hpp"

namespace vrenk::report {

namespace {

// The lines in the order the page, the console and summary.csv give them; the id of each is
// its column in summary.csv and the overview. A new line is a function in the file of its
// kind (`check_lines.hpp`) and a row here.
struct Check {
  const char* id;
  CheckLine (*line)(const SeasonReport&, const SeasonSummary&);
};
constexpr Check checks[] = {
    {"output", output_check},
    {"frames_read", frames_read_check},
    {"hourly_frames_per_day", hourly_frames_per_day_check},
    {"grids", grids_check},
    {"stamps_in_period", stamps_in_period_check},
    {"days_line_up", days_line_up_check},
    {"negative_values", negative_values_check},
    {"hourly_rain_removed", hourly_rain_removed_check},
    {"undistributed", undistributed_check},
    {"filled", filled_check},
    {"ratios", ratios_check},
    {"asterisks", asterisks_check},
    {"day_sums", day_sums_check},
};

}  // namespace

const char* state_name(CheckState state) {
  switch (state) {
    case CheckState::green:
      return "green";
    case CheckState::amber:
      return "amber";
    case CheckState::red:
      return "red";
  }
  return "red";
}

CheckState overall_state(const std::vector<CheckLine>& lines) {
  CheckState state = CheckState::green;
  for (const CheckLine& l : lines)
    if (static_cast<int>(l.state) > static_cast<int>(state)) state = l.state;
  return state;
}

const std::vector<const char*>& checklist_ids() {
  static const std::vector<const char*> ids = [] {
    std::vector<const char*> names;
    for (const Check& check : checks) names.push_back(check.id);
    return names;
  }();
  return ids;
}

std::vector<CheckLine> make_checklist(const SeasonReport& report, const SeasonSummary& summary) {
  std::vector<CheckLine> lines;
  for (const Check& check : checks) {
    lines.push_back(check.line(report, summary));
    lines.back().id = check.id;
  }
  return lines;
}

}  // namespace vrenk::report
