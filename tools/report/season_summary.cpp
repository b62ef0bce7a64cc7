/*
 * Folds a SeasonReport's per-day records and per-event file tallies into one SeasonSummary, and
 * picks ranked day indices for the worst-day lists. summarize walks the days once. It adds up the
 * figures, counts missing and truncated output days, and keeps the largest difference among days
 * whose output was read. It also notes the first and last day that has input frames, then walks
 * the events for unread and leftover frames and for absent output. Both rankers share one helper
 * that filters the days, stable-sorts their indices and cuts the list down to the count.
 */
#include "season_summary.hpp"

#include <algorithm>
#include <numeric>

namespace vrenk::report {

SeasonSummary summarize(const SeasonReport& report) {
  SeasonSummary s;
  // Marks whether first_shown has been set yet; without it first_shown would move forward to every
  // later day with input.
  bool any_input = false;
  for (std::size_t i = 0; i < report.days.size(); ++i) {
    const DayRecord& d = report.days[i];
    s.daily_total += d.daily_total;
    s.hourly_total += d.hourly_total;
    s.output_total += d.output_total;
    s.undistributed += d.undistributed;
    s.ratio_cell_days += d.ratio_cells;
    s.outside_05_15 += d.outside_05_15;
    s.outside_02_20 += d.outside_02_20;
    // The comparison adds 1 for each day with at least one such cell, 0 otherwise.
    s.days_outside_05_15 += d.outside_05_15 > 0;
    if (d.output == DayOutput::missing) ++s.days_missing;
    if (d.output == DayOutput::truncated) ++s.days_truncated;
    // Only days with read output compete, and the strict comparison keeps the earliest day on
    // ties; if no day rises above 0, the figure stays 0 with day index 0.
    if (d.output == DayOutput::ok && d.max_difference > s.max_difference) {
      s.max_difference = d.max_difference;
      s.max_difference_day = i;
    }
    if (d.daily_frames + d.hourly_frames > 0) {
      if (!any_input) s.first_shown = i;
      s.last_shown = i;
      any_input = true;
    }
  }
  // With no input frames anywhere, the charts span all days: first_shown stays 0 and last_shown
  // becomes the last index; with no days at all, both stay 0.
  if (!any_input && !report.days.empty()) s.last_shown = report.days.size() - 1;
  for (const EventInfo& e : report.events) {
    s.unread_input_frames += e.hourly.unread() + e.daily.unread();
    // Leftover output frames are counted only while the merged file is still in the reading state.
    if (e.merged.state == OutputFileState::reading) s.unplaced_output_frames += e.merged.unread();
    if (e.merged.state == OutputFileState::absent || e.merged.state == OutputFileState::no_header)
      s.output_absent = true;
  }
  return s;
}

namespace {

// Keeps the days that pass `keep` and orders their indices by `before`; the stable sort leaves
// equal days in date order, and a count of 0 gives an empty list.
std::vector<std::size_t> ranked(const SeasonReport& report, std::size_t count, bool (*keep)(const DayRecord&),
                                bool (*before)(const DayRecord&, const DayRecord&)) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < report.days.size(); ++i)
    if (keep(report.days[i])) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return before(report.days[a], report.days[b]); });
  if (order.size() > count) order.resize(count);
  return order;
}

}  // namespace

std::vector<std::size_t> worst_days_by_loss(const SeasonReport& report, std::size_t count) {
  return ranked(
      report, count, [](const DayRecord& d) { return d.undistributed > 0; },
      [](const DayRecord& a, const DayRecord& b) { return a.undistributed > b.undistributed; });
}

std::vector<std::size_t> worst_days_by_ratio(const SeasonReport& report, std::size_t count) {
  return ranked(
      report, count, [](const DayRecord& d) { return d.outside_05_15 > 0; },
      [](const DayRecord& a, const DayRecord& b) {
        // For example, a day with 3 cells outside 0.2 to 2.0 comes before one with 1; on a tie the
        // count outside 0.5 to 1.5 decides, and then the larger ratio_max.
        if (a.outside_02_20 != b.outside_02_20) return a.outside_02_20 > b.outside_02_20;
        if (a.outside_05_15 != b.outside_05_15) return a.outside_05_15 > b.outside_05_15;
        return a.ratio_max > b.ratio_max;
      });
}

}  // namespace vrenk::report
