/*
 * Reduces a season's day table and event records to the one SeasonSummary the page and console
 * report from, and picks out the worst days for its lists. summarize makes one pass over the days,
 * adding each day's figures, and then one pass over the events for frames left unread or unplaced
 * and for an absent output. The day sums stop at each of two gates: a day without figures only
 * counts as not read, and a day whose output is not known adds no output figures.
 * worst_days_by_loss and worst_days_by_ratio share one filter, sort and cut helper, each with its
 * own filter and order.
 */
#include "checks/season_summary.hpp"

#include <algorithm>
#include <numeric>

namespace vrenk::report {

SeasonSummary summarize(const SeasonReport& report) {
  SeasonSummary s;
  for (std::size_t i = 0; i < report.days.size(); ++i) {
    const DayRecord& d = report.days[i];
    // Counted before the figures gate, so a day with frames but no figures still moves the first
    // and last data day.
    if (d.daily_frames + d.hourly_frames > 0) {
      // Only the first day with data sets this, since the count is still zero then.
      if (s.days_with_data == 0) s.first_data_day = i;
      s.last_data_day = i;
      ++s.days_with_data;
    }
    if (!d.has_figures()) {
      ++s.days_not_read;
      continue;
    }
    s.daily_total += d.daily_total;
    s.daily_positive_total += d.daily_positive_total;
    s.hourly_total += d.hourly_total;
    // The clamp is per day: a day whose hourly total is negative adds nothing here, though it
    // still lowers hourly_total.
    s.hourly_positive_total += std::max(0.0, d.hourly_total);
    s.undistributed += d.undistributed;
    s.filled += d.filled;
    s.filled_cell_days += d.filled_cells;
    s.removed += d.removed;
    // Removed rain is split by whether the day had any daily frame; removed_cells is counted only
    // for days that had one.
    if (d.removed > 0) {
      if (d.daily_frames == 0) {
        s.removed_without_daily += d.removed;
        ++s.days_removed_without_daily;
      } else {
        s.removed_daily_zero += d.removed;
        ++s.days_removed_daily_zero;
        s.cell_days_removed_daily_zero += d.removed_cells;
      }
    }
    s.ratio_cell_days += d.ratio_cells;
    s.outside_05_15 += d.outside_05_15;
    s.outside_02_20 += d.outside_02_20;
    // The comparison adds 1 for a day with any cell outside 0.5 to 1.5, and 0 otherwise.
    s.days_outside_05_15 += d.outside_05_15 > 0;
    s.output_asterisks += d.output_asterisks;
    if (d.output == DayOutput::missing) ++s.days_missing;
    if (d.output == DayOutput::truncated) ++s.days_truncated;
    // The output total, largest difference and sums checks take only days whose output is known.
    if (!d.output_known()) continue;
    ++s.days_output_known;
    s.output_total += d.output_total;
    // The strict comparison keeps the earliest day on a tie. If no day exceeds 0, the day index
    // stays 0.
    if (d.max_difference > s.max_difference) {
      s.max_difference = d.max_difference;
      s.max_difference_day = i;
    }
    s.days_sums_differ += !d.sums_match();
    if (d.shifted_by_unwritten_frames()) {
      ++s.days_unwritten_shift;
      if (d.unwritten_shift > s.unwritten_shift) {
        s.unwritten_shift = d.unwritten_shift;
        s.unwritten_shift_day = i;
      }
    }
    s.days_sums_checked += d.output_frames > 0;
  }
  for (const EventInfo& e : report.events) {
    s.unread_input_frames += e.hourly.unread() + e.daily.unread();
    // Output frames after a stop of the reading were not looked for.
    const bool stopped_here = report.stop.stopped && report.stop.event == e.id;
    // Only outputs still being read count here, and not the event where the reading was stopped.
    if (e.merged.state == OutputFileState::reading && !stopped_here) s.unplaced_output_frames += e.merged.unread();
    if (e.merged.state == OutputFileState::absent || e.merged.state == OutputFileState::no_header ||
        e.merged.state == OutputFileState::bad_header || e.merged.state == OutputFileState::not_written)
      s.output_absent = true;
  }
  return s;
}

namespace {

// Keeps the indices of the days that pass keep, in day order. The stable sort leaves tied days in
// that order, and the result is cut to count, so a count of 0 gives an empty list.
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
      [](const DayRecord& a, const DayRecord& b) {
        // For example, a day with a single-cell loss of 12 comes before a day with 3, even when
        // the second lost more over the whole grid.
        if (a.undistributed_max != b.undistributed_max) return a.undistributed_max > b.undistributed_max;
        return a.undistributed > b.undistributed;
      });
}

std::vector<std::size_t> worst_days_by_ratio(const SeasonReport& report, std::size_t count) {
  return ranked(
      report, count, [](const DayRecord& d) { return d.outside_05_15 > 0; },
      [](const DayRecord& a, const DayRecord& b) {
        if (a.outside_02_20 != b.outside_02_20) return a.outside_02_20 > b.outside_02_20;
        if (a.outside_05_15 != b.outside_05_15) return a.outside_05_15 > b.outside_05_15;
        return a.ratio_max > b.ratio_max;
      });
}

}  // namespace vrenk::report
