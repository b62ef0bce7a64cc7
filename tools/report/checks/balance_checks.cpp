// The balance's lines of the checklist: hourly rain removed, daily rain left undistributed, the
// daily/hourly ratios and the output's day sums.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "checks/check_lines.hpp"
#include "checks/check_text.hpp"
#include "common/file_paths.hpp"
#include "figures/text_format.hpp"
#include "project/frame_hours.hpp"

namespace vrenk::report {

// Keeps the line green only when no hourly rain was removed. Removal on days without a daily
// frame, or a removed share above 5 %, makes it red, and anything less makes it amber. The figure
// reports grid means by dividing sums by the cell count, and gives 0 when the grid has no cells.
CheckLine hourly_rain_removed_check(const SeasonReport& report, const SeasonSummary& s) {
  CheckLine line{"hourly_rain_removed", "No hourly rain removed", CheckState::green, {}, {}};
  const double cells = static_cast<double>(report.cell_count());
  const auto mean = [&](double sum) { return cells > 0 ? sum / cells : 0; };
  if (!(s.removed > 0)) {
    line.figure = "The merge scaled no hourly rain to 0.";
    return line;
  }
  worsen(line, s.removed_without_daily > 0 || s.removed_share() > 0.05 ? CheckState::red : CheckState::amber);
  line.figure =
      mm(mean(s.removed)) + " (grid mean, " + percent_text(s.removed_share()) + " of the hourly rain) scaled to 0:";
  std::string parts;
  if (s.removed_without_daily > 0)
    parts += std::string(" ") + mm(mean(s.removed_without_daily)) + " on " +
             count_of(static_cast<std::int64_t>(s.days_removed_without_daily), "day") + " without a daily frame";
  if (s.removed_daily_zero > 0)
    parts += std::string(parts.empty() ? " " : "; ") + mm(mean(s.removed_daily_zero)) + " in " +
             count_of(s.cell_days_removed_daily_zero, "cell-day") + " whose daily value is 0, on " +
             count_of(static_cast<std::int64_t>(s.days_removed_daily_zero), "day");
  line.figure += parts + ".";
  std::string todo;
  if (s.removed_without_daily > 0)
    add_once(todo, "Supply the missing daily frames, or end the event before the days without one.");
  if (s.removed_daily_zero > 0)
    add_once(todo,
             "Check that the gauge analysis covers the cells with a daily 0 under hourly rain (a 0 may stand for "
             "no data).");
  line.what_to_do = todo;
  return line;
}

// The share of daily rain with no hourly rain to spread over sets the state: above 5 % red, above
// 1 % amber, otherwise green. When nothing is undistributed, the figure also mentions filled
// amounts if any cell-days were filled.
CheckLine undistributed_check(const SeasonReport& report, const SeasonSummary& s) {
  CheckLine line{"undistributed", "Little daily rain left undistributed (1 % at most)", CheckState::green, {}, {}};
  const double cells = static_cast<double>(report.cell_count());
  const double mean = cells > 0 ? s.undistributed / cells : 0;
  std::int64_t cell_days = 0;
  for (const DayRecord& d : report.days) cell_days += d.undistributed_cells;
  const double share = s.share();
  if (!(s.undistributed > 0)) {
    line.figure = s.filled_cell_days > 0 ? "Every daily amount had hourly rain to be spread over, or was filled."
                                         : "Every daily amount had hourly rain to be spread over.";
    return line;
  }
  worsen(line, share > 0.05 ? CheckState::red : share > 0.01 ? CheckState::amber : CheckState::green);
  line.figure = mm(mean) + " (grid mean, " + percent_text(share) + " of the daily rain) in " +
                count_of(cell_days, "cell-day") + " without hourly rain; the merge keeps the hourly 0 there.";
  bool frames_lost = false;
  // Only hourly frames lost for causes other than the event's end or a stop can account for the
  // missing hourly rain. That decides which advice is given.
  for (const EventInfo& e : report.events)
    frames_lost = frames_lost || (e.hourly.unread() > 0 && e.hourly.cause != UnreadCause::after_event &&
                                  e.hourly.cause != UnreadCause::not_reached);
  if (frames_lost) line.figure += " Hourly frames that were not read count as no rain (see above).";
  if (line.state != CheckState::green)
    line.what_to_do = frames_lost ? "Get every hourly frame read first (the line above)."
                                  : "Look at the worst days below: gauge rain that the hourly input missed (its "
                                    "coverage, a gap in its series) is not in the output.";
  return line;
}

namespace {

// A factor between units of precipitation that a median ratio daily/hourly near it
// suggests, with the reading of the two inputs it stands for and what brings them to mm.
struct UnitFactor {
  double factor;
  const char* name;
  const char* reading;
  const char* remedy;
};
// The table holds two reciprocal pairs of factors, so either input may be the one in the other
// unit.
constexpr UnitFactor kUnitFactors[] = {
    {25.4, "25.4", "the daily values look like mm and the hourly like inches",
     "Bring both inputs to mm before the merge: multiply the hourly values by 25.4."},
    {1 / 25.4, "1/25.4", "the daily values look like inches and the hourly like mm",
     "Bring both inputs to mm before the merge: multiply the daily values by 25.4."},
    {1000, "1000", "the daily values look like mm and the hourly like metres (as ERA5's tp is)",
     "Bring both inputs to mm before the merge: multiply the hourly values by 1000."},
    {0.001, "0.001", "the daily values look like metres and the hourly like mm",
     "Bring both inputs to mm before the merge: multiply the daily values by 1000."},
};

// The unit factor the median ratio lies within 10 % of, if any. Rain that the hourly
// product misses on most days by a factor of 25 would fool it; a product that far off is
// not usable either way.
const UnitFactor* unit_factor_near(double median) {
  // The test !(median > 0) keeps zero, negative and NaN medians away from the logarithm. Comparing
  // absolute logs treats a ratio 10 % above and 10 % below a factor alike. For example, a median
  // of 920 is within log(1.1) of 1000, while 900 is not.
  if (!(median > 0)) return nullptr;
  for (const UnitFactor& u : kUnitFactors)
    if (std::fabs(std::log(median / u.factor)) < std::log(1.1)) return &u;
  return nullptr;
}

}  // namespace

CheckLine ratios_check(const SeasonReport& report, const SeasonSummary& s) {
  CheckLine line{"ratios", "Daily/hourly ratios within 0.2 to 2.0", CheckState::green, {}, {}};
  if (s.ratio_cell_days == 0) {
    line.figure = "No cell-day had both daily and hourly rain.";
    return line;
  }
  const double days = static_cast<double>(s.ratio_cell_days);
  line.figure = std::to_string(s.outside_05_15) + " of " + count_of(s.ratio_cell_days, "cell-day") + " (" +
                percent_text(static_cast<double>(s.outside_05_15) / days) + ") outside 0.5 to 1.5, " +
                std::to_string(s.outside_02_20) + " (" + percent_text(static_cast<double>(s.outside_02_20) / days) +
                ") outside 0.2 to 2.0.";
  const double wide_share = static_cast<double>(s.outside_02_20) / days;
  if (wide_share > 0.05)
    worsen(line, CheckState::red);
  else if (s.outside_02_20 > 0)
    worsen(line, CheckState::amber);
  const double median = report.cells.ratios.median();
  // A median near a unit factor makes the line red. Its remedy replaces the review advice, since
  // wrong units would explain the outlying ratios.
  if (const UnitFactor* unit = unit_factor_near(median)) {
    worsen(line, CheckState::red);
    // Gives three significant digits. For example, 1000 has log10 3, so 2 − 3 = −1, clamped to 0
    // decimals. A median of 25.4 gets 1 decimal, and 0.0394 gets 2 − (−2) = 4 decimals.
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(median))));  // 3 digits
    add(line.figure,
        "The median ratio, " + rounded(median, decimals) + ", is near " + unit->name + ": " + unit->reading + ".");
    line.what_to_do = unit->remedy;
  } else if (line.state != CheckState::green) {
    line.what_to_do =
        "Review the days with the most cells outside 0.2 to 2.0 (below): radar bias reviews reject "
        "such ratios; the hourly input may miss rain or hold clutter there.";
  }
  return line;
}

CheckLine day_sums_check(const SeasonReport& report, const SeasonSummary& s) {
  CheckLine line{"day_sums", "Every output day sums to its daily value", CheckState::green, {}, {}};
  if (s.days_sums_checked == 0) {
    if (s.days_missing + s.days_truncated + s.days_not_read == 0) {
      line.figure = "No day had rain to distribute: vrenk wrote no output frame.";
      return line;
    }
    line.state = CheckState::amber;
    line.figure = "Not checked: no day of output was read.";
    line.what_to_do = "Get a complete output first (the first line).";
    return line;
  }
  const std::string worst = rounded(s.max_difference, 3) + " mm" +
                            (s.max_difference > 0 ? " (" + iso_date(report.days[s.max_difference_day].date) + ")" : "");
  if (s.days_sums_differ > 0) {
    line.state = CheckState::red;
    line.figure = count_of(static_cast<std::int64_t>(s.days_sums_differ), "day") +
                  (s.days_sums_differ == 1 ? " differs" : " differ") +
                  " by more than the rounding of the output's two decimals (0.005 mm per frame written that "
                  "day), the most by " +
                  worst + ".";
    line.what_to_do = "The output was not made from these inputs, or was changed afterwards: run vrenk again.";
  } else {
    line.figure = "Largest difference " + worst +
                  ", within the rounding of the output's two decimals (up to 0.005 mm per frame written that day).";
  }
  // This amber finding is added after the sum check has set its state, so it never lowers a red.
  // add appends its advice to any advice already set above.
  if (s.days_unwritten_shift > 0) {
    // The output is what vrenk makes of these inputs; the inputs are what is wrong.
    worsen(line, CheckState::amber);
    add(line.figure, count_of(static_cast<std::int64_t>(s.days_unwritten_shift), "day") + " of vrenk's output " +
                         (s.days_unwritten_shift == 1 ? "sums" : "sum") + " to other than the daily value, by up to " +
                         rounded(s.unwritten_shift, 2) + " mm (" + iso_date(report.days[s.unwritten_shift_day].date) +
                         "): hourly frames with no value above 0 count in the day's hourly sum, but vrenk writes no "
                         "frame without a value above 0, so their share of the daily value is not in the output.");
    add(line.what_to_do,
        "Replace the values below 0 of the hourly input (see the negative values line), then run "
        "vrenk again.");
  }
  return line;
}

}  // namespace vrenk::report
