// The fill's line of the checklist: what `vrenk --fill-dry` spread over the days where the
// hourly input had no rain, as the output's header names the method.
#include <string>
#include <utility>
#include <vector>

#include "checks/check_lines.hpp"
#include "checks/check_text.hpp"
#include "figures/text_format.hpp"

namespace vrenk::report {

namespace {

// The method each event's output names, "none" where it names none; events whose output
// header was not read are left out.
std::vector<std::pair<std::string, std::vector<std::int32_t>>> methods_by_event(const SeasonReport& report) {
  // Groups event ids by method in the order each method first appears, with a linear search over
  // the groups found so far.
  std::vector<std::pair<std::string, std::vector<std::int32_t>>> methods;
  for (const EventInfo& e : report.events) {
    if (!e.merged.header) continue;
    // Events whose fill reports nothing filled all share the one "none" group.
    const std::string method = e.merged.fill.filled() ? e.merged.fill.method : "none";
    auto it = methods.begin();
    while (it != methods.end() && it->first != method) ++it;
    if (it == methods.end())
      methods.push_back({method, {e.id}});
    else
      it->second.push_back(e.id);
  }
  return methods;
}

std::string events_text(const std::vector<std::int32_t>& ids) {
  std::string text = ids.size() == 1 ? "event " : "events ";
  for (std::size_t k = 0; k < ids.size(); ++k)
    text += (k == 0 ? "" : k + 1 == ids.size() ? " and " : ", ") + std::to_string(ids[k]);
  return text;
}

}  // namespace

CheckLine filled_check(const SeasonReport& report, const SeasonSummary& s) {
  // Nothing here makes the line red: header faults make it amber at worst.
  CheckLine line{"filled", "Dry cell-days filled (vrenk --fill-dry)", CheckState::green, {}, {}};
  std::string faults;
  for (const EventInfo& e : report.events) {
    const project::OutputFill& fill = e.merged.fill;
    // Each fault is kept in `faults` and appended to the figure on either path below, after the
    // sentence about the fill.
    if (fill.code == project::OutputFill::kind::unknown)
      add(faults, event_prefix(report, e) + "The header of " + e.merged.read_name + " names " + fill.keyword + " '" +
                      fill.method + "', no method of vrenk --fill-dry: its dry cell-days are counted as not filled.");
    else if (fill.code == project::OutputFill::kind::repeated)
      add(faults, event_prefix(report, e) + "The header of " + e.merged.read_name +
                      " has more than one :FillDry line: its dry cell-days are counted as not filled.");
  }
  if (!faults.empty()) {
    worsen(line, CheckState::amber);
    line.what_to_do = "Run vrenk again to write the output afresh (vrenk --help names the methods of --fill-dry).";
  }

  const auto methods = methods_by_event(report);
  bool any_fill = false;
  for (const auto& [method, ids] : methods) any_fill = any_fill || method != "none";
  // Also taken when no event's output header was read, since `methods` is then empty.
  if (!any_fill) {
    line.figure = "Nothing was filled: the output names no --fill-dry method.";
    add(line.figure, faults);
    return line;
  }
  std::string named = "--fill-dry=";
  if (methods.size() == 1) {
    named += methods.front().first;
  } else {
    // Several methods, with example ids 1, 2 and 3, read as "--fill-dry=M (events 1 and 2), none
    // (event 3)".
    for (std::size_t k = 0; k < methods.size(); ++k)
      named += (k == 0 ? "" : ", ") + methods[k].first + " (" + events_text(methods[k].second) + ")";
  }
  const double cells = static_cast<double>(report.cell_count());
  if (s.filled_cell_days == 0) {
    line.figure = named + ": no cell-day without hourly rain had a daily amount to fill.";
  } else {
    // The grid mean divides the filled total by the cell count; with no cells it shows 0 mm, not a
    // division by zero.
    line.figure = named + " put " + mm(cells > 0 ? s.filled / cells : 0) + " (grid mean, " +
                  percent_text(s.filled_share()) + " of the daily rain) into the output in " +
                  count_of(s.filled_cell_days, "cell-day") + " without hourly rain.";
  }
  add(line.figure, faults);
  return line;
}

}  // namespace vrenk::report
