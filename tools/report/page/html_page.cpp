/*
 * Builds the HTML report page of one project. write_html_page summarizes the report once, derives
 * the checklist from that summary, and packs both with the cell count into a Page that every
 * section writer reads. The sections follow in a fixed order: head and facts line, verdict and
 * checklist with key figures, worst-day tables, per-event day charts, maps, hour-by-hour charts at
 * chosen cells, then run and file details. Grid means divide sums by the cell count and give 0 for
 * an empty grid. Charts and maps arrive as SVG text from the svg_* helpers, and names, titles and
 * warnings pass through escaped before reaching the markup.
 */
#include "page/html_page.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "checks/checklist.hpp"
#include "checks/season_summary.hpp"
#include "figures/text_format.hpp"
#include "page/csv_tables.hpp"
#include "page/fill_views.hpp"
#include "page/svg_axes.hpp"
#include "page/svg_charts.hpp"
#include "page/svg_maps.hpp"
#include "project/frame_hours.hpp"

namespace vrenk::report {

namespace {

// Holds the page's embedded stylesheet. The verdict and checklist writers use state_name's text as
// the class, so these rules style them only while that text is green, amber or red.
constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #1a1a1a; background: #ffffff;
       max-width: 1080px; margin: 24px auto; padding: 0 16px; line-height: 1.4; font-size: 14px; }
h1 { font-size: 24px; margin: 0 0 6px 0; }
h2 { font-size: 18px; margin: 28px 0 8px 0; border-bottom: 2px solid #d0d0d0; padding-bottom: 3px; }
h3 { font-size: 14px; margin: 0 0 4px 0; }
p.facts { color: #444444; margin: 0 0 4px 0; }
p.lead { font-size: 16px; margin: 8px 0 12px 0; }
.alert { border-left: 6px solid #cb181d; background: #fdecea; padding: 8px 12px; margin: 10px 0; }
.note { border-left: 6px solid #e6a100; background: #fff6e0; padding: 8px 12px; margin: 10px 0; }
.figures { display: flex; flex-wrap: wrap; gap: 10px; margin: 12px 0; }
.figure { border: 1px solid #d0d0d0; border-radius: 4px; padding: 8px 12px; min-width: 150px; flex: 1; }
.figure .value { font-size: 22px; font-weight: bold; }
.figure .what { font-size: 12px; color: #444444; }
.figure.bad .value { color: #a50f15; }
.tables { display: flex; flex-wrap: wrap; gap: 24px; }
.tables > div { flex: 1; min-width: 420px; }
table { border-collapse: collapse; margin: 4px 0 8px 0; font-size: 13px; }
th, td { border-bottom: 1px solid #e0e0e0; padding: 3px 8px; text-align: right; }
th { background: #f2f2f2; }
td.text, th.text { text-align: left; }
td.text { white-space: nowrap; }
.maps { display: flex; flex-wrap: wrap; gap: 16px; }
.maps > div { flex: 1; min-width: 460px; }
.caption { font-size: 12px; color: #444444; margin: 2px 0 10px 0; }
p.nothing { color: #444444; background: #f4f4f4; border: 1px dashed #bbbbbb; padding: 10px 12px; margin: 4px 0 10px 0; }
.chart { break-inside: avoid; page-break-inside: avoid; }
.foot { font-size: 12px; color: #555555; margin-top: 24px; }
.verdict { font-size: 17px; font-weight: bold; padding: 8px 12px; margin: 10px 0 6px 0; border-radius: 4px; }
.verdict.green { background: #e5f5e0; color: #00441b; }
.verdict.amber { background: #fff3d6; color: #6b4a00; }
.verdict.red { background: #fde0dd; color: #67000d; }
ul.checklist { list-style: none; padding: 0; margin: 0 0 12px 0; }
ul.checklist li { border-left: 8px solid #cccccc; padding: 5px 10px; margin: 3px 0; background: #fafafa; }
ul.checklist li.green { border-left-color: #238b45; }
ul.checklist li.amber { border-left-color: #e6a100; background: #fffaf0; }
ul.checklist li.red { border-left-color: #cb181d; background: #fff5f4; }
ul.checklist .mark { display: inline-block; min-width: 52px; font-weight: bold; font-size: 12px; }
ul.checklist li.green .mark { color: #238b45; }
ul.checklist li.amber .mark { color: #a06800; }
ul.checklist li.red .mark { color: #cb181d; }
ul.checklist .todo { display: block; margin-top: 2px; font-size: 13px; }
@media print { body { margin: 0; max-width: none; } .maps > div, .tables > div { min-width: 0; } }
)";

// Figure values are shown in millimetres to two decimals.
std::string mm(double value) { return rounded(value, 2); }
std::string percent(double fraction) { return percent_text(fraction); }

// Holds the state shared by every section writer. It keeps a reference to the report, so the
// report must outlive the page. The summary and checklist are held by value.
struct Page {
  const SeasonReport& report;
  SeasonSummary summary;
  std::vector<CheckLine> checklist;
  double cells;
  // Unlike the CSV tables, which leave the field blank, this mean yields 0 for an empty grid.
  double mean(double sum) const { return cells > 0 ? sum / cells : 0; }
  std::string date_of(std::size_t day) const { return iso_date(report.days[day].date); }
};

// Writes one figure box. When bad is set, the extra class colours its value red.
void write_figure(std::ostream& out, const std::string& value, const std::string& what, bool bad = false) {
  out << "<div class=\"figure" << (bad ? " bad" : "") << "\"><div class=\"value\">" << escaped(value)
      << "</div><div class=\"what\">" << escaped(what) << "</div></div>\n";
}

// Gives the mark shown at the start of each checklist line. A value outside the enumerators reads
// as FAULT.
const char* state_label(CheckState state) {
  switch (state) {
    case CheckState::green:
      return "OK";
    case CheckState::amber:
      return "LOOK";
    case CheckState::red:
      return "FAULT";
  }
  return "FAULT";
}

// The verdict comes from overall_state, and its wording from the counts of red and amber lines.
// One list item follows per line, with id check-<id>.
void write_checklist(std::ostream& out, const Page& page) {
  const std::vector<CheckLine>& lines = page.checklist;
  const CheckState state = overall_state(lines);
  std::size_t red = 0, amber = 0;
  for (const CheckLine& l : lines) {
    red += l.state == CheckState::red;
    amber += l.state == CheckState::amber;
  }
  out << "<div class=\"verdict " << state_name(state) << "\" id=\"verdict\">";
  // "needs" agrees with the amber count: one amber line gives "needs", two give "need".
  if (state == CheckState::green)
    out << "Go: every check below is green.";
  else if (state == CheckState::amber)
    out << "Look first: " << count_of(static_cast<std::int64_t>(amber), "check") << " need" << (amber == 1 ? "s" : "")
        << " a look before the output goes to the model.";
  else
    out << "No-go: " << count_of(static_cast<std::int64_t>(red), "check") << " failed"
        << (amber > 0 ? ", " + std::to_string(amber) + " more need a look" : std::string())
        << ". Mend what the red lines say before the output goes to the model.";
  out << "</div>\n<ul class=\"checklist\" id=\"checklist\">\n";
  for (const CheckLine& l : lines) {
    out << "<li class=\"" << state_name(l.state) << "\" id=\"check-" << l.id << "\"><span class=\"mark\">"
        << state_label(l.state) << "</span> <b>" << escaped(l.title) << "</b>: " << escaped(l.figure);
    // The "What to do" span is written only when the line has advice.
    if (!l.what_to_do.empty()) out << "<span class=\"todo\"><b>What to do:</b> " << escaped(l.what_to_do) << "</span>";
    out << "</li>\n";
  }
  out << "</ul>\n";
}

// The checklist is always written. A report without days stops after one sentence, so no figure is
// computed from empty sums.
void write_answer(std::ostream& out, const Page& page) {
  const SeasonReport& r = page.report;
  const SeasonSummary& s = page.summary;
  write_checklist(out, page);
  if (r.days.empty()) {
    out << "<p class=\"lead\">The run has no model days.</p>\n";
    return;
  }
  bool warned = false;
  for (const EventInfo& e : r.events)
    if (!e.warnings.empty()) warned = true;
  if (warned) {
    out << "<div class=\"note\">";
    for (const EventInfo& e : r.events) {
      // Each warning is split on line breaks, and each line is written separately, prefixed with
      // its event. "a\nb" gives two lines. A trailing break ends the loop without an empty line,
      // because start then equals the size.
      std::size_t start = 0;
      while (start < e.warnings.size()) {
        const std::size_t end = e.warnings.find('\n', start);
        out << "Event " << e.id << ": " << escaped(e.warnings.substr(start, end - start)) << "<br/>";
        start = end == std::string::npos ? e.warnings.size() : end + 1;
      }
    }
    out << "</div>\n";
  }

  out << "<div class=\"figures\">\n";
  write_figure(out, mm(page.mean(s.daily_total)) + " mm", "daily gauge total (grid mean)");
  // The output figure is marked bad when the output is incomplete. Its label says either that no
  // frame was read, or over how many read days the total was taken.
  const bool incomplete = s.output_incomplete();
  std::string output_what = "merged output total (grid mean)";
  if (incomplete && s.days_sums_checked == 0)
    output_what += ": no output frame could be read";
  else if (incomplete)
    output_what += " over the " + count_of(static_cast<std::int64_t>(s.days_sums_checked), "day") +
                   " whose output frames were read: the output is incomplete";
  write_figure(out, mm(page.mean(s.output_total)) + " mm", output_what, incomplete);
  // The undistributed and removed figures turn bad above a 5 % share.
  write_figure(out, mm(page.mean(s.undistributed)) + " mm", "undistributed (" + percent(s.share()) + " of daily)",
               s.share() > 0.05);
  const bool filled = outputs_filled(r);
  if (filled)
    write_figure(
        out, mm(page.mean(s.filled)) + " mm",
        "filled in " + count_of(s.filled_cell_days, "dry cell-day") + " (" + percent(s.filled_share()) + " of daily)");
  write_figure(out, mm(page.mean(s.removed)) + " mm",
               "hourly rain removed (" + percent(s.removed_share()) + " of hourly)", s.removed_share() > 0.05);
  // This figure counts days outside 0.5 to 1.5, but it turns bad only when some cell-day fell
  // outside 0.2 to 2.0.
  write_figure(out, count_of(static_cast<std::int64_t>(s.days_outside_05_15), "day"),
               "with a ratio outside 0.5 to 1.5 (" + std::to_string(s.outside_05_15) + " cell-days)",
               s.outside_02_20 > 0);
  // Turns bad when the sums of any day differ. The label also mentions filled cells when a fill is
  // present.
  write_figure(out, rounded(s.max_difference, 3) + " mm",
               filled ? "largest day-sum difference where hourly rain > 0 or filled"
                      : "largest day-sum difference where hourly rain > 0",
               s.days_sums_differ > 0);
  out << "</div>\n";
}

// Writes two tables side by side, each of at most five days, one from worst_days_by_loss and one
// from worst_days_by_ratio. An empty list gives a sentence instead of a table.
void write_worst_days(std::ostream& out, const Page& page) {
  const SeasonReport& r = page.report;
  out << "<div class=\"tables\">\n<div>\n<h3>Five worst days by undistributed amount</h3>\n"
         "<p class=\"caption\">Ranked by the largest amount lost in one cell, then by the grid mean.</p>\n";
  const auto loss = worst_days_by_loss(r, 5);
  if (loss.empty()) {
    out << "<p>No day lost any daily amount.</p>\n";
  } else {
    out << "<table id=\"worst-loss\"><tr><th class=\"text\">Date</th><th>Event</th><th>Largest in<br/>one cell, mm"
           "</th><th>Undistributed<br/>mm (grid mean)</th><th>Share of<br/>daily</th><th>Cells</th></tr>\n";
    for (const std::size_t i : loss) {
      const DayRecord& d = r.days[i];
      out << "<tr><td class=\"text\">" << iso_date(d.date) << "</td><td>" << d.event << "</td><td>"
          << rounded(d.undistributed_max, 2) << "</td><td>" << rounded(page.mean(d.undistributed), 3) << "</td><td>"
          << (d.daily_positive_total > 0 ? escaped(percent(d.undistributed / d.daily_positive_total)) : "-")
          << "</td><td>" << d.undistributed_cells << "</td></tr>\n";
    }
    out << "</table>\n";
  }
  out << "</div>\n<div>\n<h3>Five worst days by ratio daily/hourly</h3>\n";
  const auto ratio = worst_days_by_ratio(r, 5);
  if (ratio.empty()) {
    out << "<p>No cell had a ratio outside 0.5 to 1.5.</p>\n";
  } else {
    out << "<table id=\"worst-ratio\"><tr><th class=\"text\">Date</th><th>Event</th><th>Median</th><th>95th<br/>pct."
           "</th><th>Max</th><th>Cells outside<br/>0.5&#8211;1.5</th><th>Cells outside<br/>0.2&#8211;2.0</th></tr>\n";
    for (const std::size_t i : ratio) {
      const DayRecord& d = r.days[i];
      out << "<tr><td class=\"text\">" << iso_date(d.date) << "</td><td>" << d.event << "</td><td>"
          << rounded(d.ratio_median, 2) << "</td><td>" << rounded(d.ratio_p95, 2) << "</td><td>"
          << rounded(d.ratio_max, 2) << "</td><td>" << d.outside_05_15 << " of " << d.ratio_cells << "</td><td>"
          << d.outside_02_20 << "</td></tr>\n";
    }
    out << "</table>\n";
  }
  out << "</div>\n</div>\n";
}

// The days of an event from its first to its last day with input frames: one panel of
// charts per event, so that chained events show no empty gap between them.
void write_event_panel(std::ostream& out, const Page& page, const EventInfo& e, std::size_t first, std::size_t last,
                       bool titled) {
  const SeasonReport& r = page.report;
  std::vector<Date> dates;
  DaySeries daily{"daily gauge", "#9ecae1", 4.5, "", {}};
  DaySeries hourly{"hourly sum", "#e6550d", 1.5, "", {}};
  DaySeries output{"merged output", "#08306b", 1.5, "5 3", {}};
  std::vector<double> loss;
  std::vector<double> removed;
  std::vector<double> filled;
  bool output_gaps = false;
  std::size_t with_data = 0;
  // A day without figures adds NaN to the line series but 0 to the bar series.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t i = first; i <= last; ++i) {
    const DayRecord& d = r.days[i];
    dates.push_back(d.date);
    // A day counts as having data when it has any daily or hourly frame; the bool adds 0 or 1.
    with_data += d.daily_frames + d.hourly_frames > 0;
    const bool known = d.has_figures();
    daily.values.push_back(known ? page.mean(d.daily_total) : nan);
    hourly.values.push_back(known ? page.mean(d.hourly_total) : nan);
    output.values.push_back(d.output_known() ? page.mean(d.output_total) : nan);
    output_gaps = output_gaps || !d.output_known();
    loss.push_back(known ? page.mean(d.undistributed) : 0);
    removed.push_back(known ? page.mean(d.removed) : 0);
    filled.push_back(known ? page.mean(d.filled) : 0);
  }
  std::string suffix;
  // Event 1 keeps the plain ids, such as chart-daily-totals, and event 3 gets
  // chart-daily-totals-3. This keeps ids unique across panels.
  if (e.id != 1) suffix = std::string("-").append(std::to_string(e.id));
  const std::string range = iso_date(dates.front()) + " to " + iso_date(dates.back());
  if (titled)
    out << "<h3 class=\"event\">Event " << e.id << " (" << escaped(e.event_file) << "): " << range << "</h3>\n";
  out << "<div class=\"chart\">\n<h3>Grid-mean precipitation per day</h3>\n"
      << time_series_svg("chart-daily-totals" + suffix,
                         "Grid-mean daily gauge, hourly-sum and output precipitation per day", dates,
                         {daily, hourly, output}, "mm per day (grid mean)")
      << "<p class=\"caption\">" << range << ", " << count_of(static_cast<std::int64_t>(with_data), "day")
      << " with input frames. Where the output line leaves the gauge line, daily rain fell where the hourly input "
         "had none, or hourly rain was removed."
      << (output_gaps ? " The output line stops where the output is missing." : "") << "</p>\n</div>\n";
  out << "<div class=\"chart\">\n<h3>Undistributed daily amount per day</h3>\n"
      << bar_chart_svg("chart-undistributed" + suffix, "Undistributed daily amount per day, grid mean", dates, loss,
                       "#cb181d", "mm (grid mean)", 3)
      << "<p class=\"caption\">The gauge amount of cells whose hourly sum was 0 that day: it is not in the output. "
         "The three largest days are dated.</p>\n</div>\n";
  // The fill chart appears in every panel once any event's output names a fill.
  if (outputs_filled(r)) write_fill_chart(out, suffix, dates, filled);
  const bool any_removed = std::any_of(removed.begin(), removed.end(), [](double v) { return v > 0; });
  // When nothing was removed, a caption still carries the chart-removed id. The return then ends
  // the panel.
  if (!any_removed) {
    out << "<p class=\"caption\" id=\"chart-removed" << suffix
        << "\">No hourly rain was removed on these days: every cell with hourly rain had a daily value above 0.</p>\n";
    return;
  }
  out << "<div class=\"chart\">\n<h3>Hourly rain removed per day</h3>\n"
      << bar_chart_svg("chart-removed" + suffix, "Hourly rain removed per day, grid mean", dates, removed, "#6a51a3",
                       "mm (grid mean)", 3)
      << "<p class=\"caption\">Hourly rain of cells whose daily value was 0, or of days without a daily frame: the "
         "merge scales it to 0. The three largest days are dated.</p>\n</div>\n";
}

// Each event's panel covers only the span from its first to its last day with input frames. An
// event with no such day is skipped, with a heading only when several events are shown.
void write_day_charts(std::ostream& out, const Page& page) {
  const SeasonReport& r = page.report;
  if (r.days.empty()) return;
  out << "<h2>Day by day</h2>\n";
  const bool titled = r.events.size() > 1;
  for (const EventInfo& e : r.events) {
    if (e.day_count == 0) continue;
    // first starts past the range and last at its start, so first > last means no day had frames.
    // With first_day 10 and day_count 5, frames on days 11 and 13 give first 11 and last 13.
    std::size_t first = e.first_day + e.day_count;
    std::size_t last = e.first_day;
    for (std::size_t i = e.first_day; i < e.first_day + e.day_count; ++i)
      if (r.days[i].daily_frames + r.days[i].hourly_frames > 0) {
        first = std::min(first, i);
        last = i;
      }
    if (first > last) {
      if (titled) out << "<h3 class=\"event\">Event " << e.id << ": no input frame read</h3>\n";
      continue;
    }
    // The days after a stop are shown up to the stop's day, then end.
    write_event_panel(out, page, e, first, last, titled);
  }
}

// The maps are skipped entirely for a grid without cells.
void write_maps(std::ostream& out, const Page& page) {
  const SeasonReport& r = page.report;
  if (r.cell_count() == 0) return;
  const CellTotals& c = r.cells;
  // The day counts are copied into doubles because a map layer takes double values.
  std::vector<double> outside(c.days_outside_05_15.begin(), c.days_outside_05_15.end());
  // The daily and output totals are joined so both maps share one set of breaks and their colours
  // can be compared.
  std::vector<double> both = c.daily;
  both.insert(both.end(), c.output.begin(), c.output.end());
  const ClassBreaks rain_breaks = class_breaks(both, false, "mm");
  // maps, titles, captions and nothing are parallel by index. Adding a map needs an entry in each
  // of them.
  const MapLayer maps[] = {
      {"map-daily-total", "Season daily gauge total per cell", "mm", &c.daily, rain_breaks, &rain_palette()},
      {"map-output-total", "Season merged output total per cell", "mm", &c.output, rain_breaks, &rain_palette()},
      {"map-undistributed", "Season undistributed daily amount per cell", "mm", &c.undistributed,
       class_breaks(c.undistributed, false, "mm"), &loss_palette()},
      {"map-removed", "Season hourly rain removed per cell", "mm", &c.removed, class_breaks(c.removed, false, "mm"),
       &count_palette()},
      {"map-ratio-days", "Days with a ratio outside 0.5 to 1.5 per cell", "days", &outside,
       class_breaks(outside, true, "days"), &count_palette()},
  };
  const char* titles[] = {"Daily gauge total", "Merged output total", "Undistributed daily amount",
                          "Hourly rain removed", "Days with a ratio outside 0.5 to 1.5"};
  const char* captions[] = {"Sum of the daily frames over the season.",
                            "Sum of the output frames; same colour scale as the daily total.",
                            "Daily amounts of cell-days without hourly rain.",
                            "Hourly rain of cell-days whose daily value was 0 (or without a daily frame): scaled to 0.",
                            "Days on which the cell's daily/hourly ratio was below 0.5 or above 1.5."};
  // What a map would show when no cell is above 0: said in words, not drawn as an empty map.
  const char* nothing[] = {"no cell has daily gauge rain in the season.", "no cell has output rain in the season.",
                           "every daily amount had hourly rain to be spread over.",
                           "the merge scaled no hourly rain to 0.",
                           "no cell had a daily/hourly ratio outside 0.5 to 1.5 on any day."};
  const auto any_above_zero = [](const std::vector<double>& values) {
    return std::any_of(values.begin(), values.end(), [](double v) { return v > 0; });
  };
  const auto nothing_to_show = [&](const char* id, const std::string& why) {
    out << "<p class=\"nothing\" id=\"" << id << "\">Nothing to show: " << escaped(why) << "</p>\n</div>\n";
  };
  out << "<h2>Where</h2>\n<div class=\"maps\">\n";
  out << "<div class=\"chart\">\n<h3>Season bias: gauge / hourly</h3>\n";
  // The bias map is drawn when either the daily or the hourly totals have rain anywhere.
  if (any_above_zero(c.daily) || any_above_zero(c.hourly))
    out << bias_map_svg("map-bias", "Season daily gauge total over season hourly total per cell", c.daily, c.hourly,
                        r.grid, r.rows, r.cols)
        << "<p class=\"caption\">The factor the merge applied over the season: brown where the gauge has less rain "
           "than the hourly input, blue-green where it has more.</p>\n</div>\n";
  else
    nothing_to_show("map-bias", "no cell has daily or hourly rain in the season.");
  for (std::size_t k = 0; k < std::size(maps); ++k) {
    out << "<div class=\"chart\">\n<h3>" << titles[k] << "</h3>\n";
    if (!any_above_zero(*maps[k].values)) {
      nothing_to_show(maps[k].id.c_str(), nothing[k]);
      continue;
    }
    out << map_svg(maps[k], r.grid, r.rows, r.cols) << "<p class=\"caption\">" << captions[k] << "</p>\n</div>\n";
  }
  // The fill map, when present, goes inside the same maps div, before it closes.
  if (outputs_filled(r)) write_fill_map(out, r);
  out << "</div>\n";
}

// Writes one chart per hyetograph, numbered from 1 in ids. The x axis counts hours from the
// earliest stamp among that hyetograph's hours.
void write_hyetographs(std::ostream& out, const Page& page) {
  const SeasonReport& r = page.report;
  if (r.hyetographs.empty()) return;
  const auto hours_of = [](const FrameStamp& t) { return static_cast<double>(project::stamp_hours(t)); };
  out << "<h2>Hour by hour at the cells that stand out</h2>\n";
  std::size_t k = 0;
  for (const Hyetograph& h : r.hyetographs) {
    ++k;
    double first = std::numeric_limits<double>::infinity();
    // With no hours, first stays infinite. The empty case is caught below before first is used.
    for (const HyetographHour& hour : h.hours) first = std::min(first, hours_of(hour.stamp));
    std::vector<HyetographBar> bars;
    std::vector<std::pair<double, std::string>> marks;
    double span = 0;
    float window_hourly = 0, window_output = 0;
    const HyetographHour* previous = nullptr;
    for (const HyetographHour& hour : h.hours) {
      // The first hour sits at 1: stamps at hours 100 and 101 give bars at 1 and 2.
      const double at = hours_of(hour.stamp) - first + 1;
      bars.push_back(HyetographBar{at, hour.hourly, hour.output, hour.has_output});
      span = std::max(span, at);
      window_hourly = std::max(window_hourly, hour.hourly);
      if (hour.has_output && hour.output > window_output) window_output = hour.output;
      // A date mark is placed at the start of the first hour and wherever the day field changes
      // from the previous hour. The first hour's mark lands at 0.
      if (previous == nullptr || previous->stamp.day != hour.stamp.day)
        marks.emplace_back(at - 1, iso_date(Date{hour.stamp.year, hour.stamp.month, hour.stamp.day}));
      previous = &hour;
    }
    // Recovers row and column from the row-major index: with 4 columns, cell 9 is row 3, column 2.
    const std::size_t row = h.cell / static_cast<std::size_t>(r.cols) + 1;
    const std::size_t col = h.cell % static_cast<std::size_t>(r.cols) + 1;
    if (h.hours.empty()) {
      out << "<div class=\"chart\">\n<h3>" << escaped(h.why) << "</h3>\n<p id=\"hyetograph-" << k
          << "\">No hourly frame was read on this day or the days beside it: there is nothing to draw.</p>\n</div>\n";
      continue;
    }
    std::optional<GaugeDay> lost;
    // The lost gauge day is placed by its stamp's hours from first, without the +1 the bars get.
    // Its 24 hours are shown as lost.
    if (h.gauge_lost > 0) lost = GaugeDay{hours_of(h.gauge_stamp) - first, h.gauge_lost, iso_date(r.days[h.day].date)};
    const GridDefinition& g = r.grid;
    const double cx = static_cast<double>(g.xorigin) + (static_cast<double>(col) - 0.5) * static_cast<double>(g.xdelta);
    const double cy = static_cast<double>(g.yorigin) + (static_cast<double>(row) - 0.5) * static_cast<double>(g.ydelta);
    out << "<div class=\"chart\">\n<h3>" << escaped(h.why) << "</h3>\n"
        << hyetograph_svg(
               "hyetograph-" + std::to_string(k),
               "Hourly input and merged output, row " + std::to_string(row) + ", column " + std::to_string(col), bars,
               std::max(span, lost ? lost->from + 24 : 24.0), marks, lost ? &*lost : nullptr)
        << "<p class=\"caption\">Cell centre " << label_number(cx) << ", " << label_number(cy)
        << ". Peak hourly intensity over the season: " << rounded(r.cells.hourly_peak[h.cell], 2)
        << " mm/h in the hourly input, " << rounded(r.cells.output_peak[h.cell], 2)
        << " mm/h after the merge; in these hours " << rounded(window_hourly, 2) << " and " << rounded(window_output, 2)
        << " mm/h. The day before and the day after are shown where the event has them.</p>\n</div>\n";
  }
}

// Writes the grid and event count, then a file table with hourly, daily and output rows per event.
// The output row notes the state of its file.
void write_run_details(std::ostream& out, const Page& page) {
  const SeasonReport& r = page.report;
  const GridDefinition& g = r.grid;
  out << "<h2>Run</h2>\n<table id=\"run\">\n";
  out << "<tr><th class=\"text\">Project</th><td class=\"text\">" << escaped(r.project) << "</td></tr>\n";
  out << "<tr><th class=\"text\">Grid</th><td class=\"text\">" << r.cols << " columns x " << r.rows << " rows, "
      << escaped(g.projection) << (g.ellipsoid.empty() ? "" : " ") << escaped(g.ellipsoid) << ", origin "
      << label_number(g.xorigin) << ", " << label_number(g.yorigin) << ", cells " << label_number(g.xdelta) << " x "
      << label_number(g.ydelta) << "</td></tr>\n";
  out << "<tr><th class=\"text\">Events</th><td class=\"text\">" << r.events.size() << "</td></tr>\n</table>\n";
  out << "<table id=\"files\"><tr><th>Event</th><th class=\"text\">Event file</th><th class=\"text\">Start</th>"
         "<th>Days</th><th class=\"text\">File</th><th>Frames</th><th>Read</th><th>Not read</th></tr>\n";
  for (const EventInfo& e : r.events) {
    // The lambda captures the event, so each of its three rows repeats the event's id, file, start
    // and day count.
    const auto row = [&](const char* role, const FileTally& f, const std::string& state) {
      out << "<tr><td>" << e.id << "</td><td class=\"text\">" << escaped(e.event_file) << "</td><td class=\"text\">"
          << iso_date(e.start) << "</td><td>" << e.day_count << "</td><td class=\"text\">" << role << " "
          << escaped(f.name) << state << "</td><td>" << f.frames_in_file << "</td><td>" << f.frames_read << "</td><td>"
          << f.unread() << "</td></tr>\n";
    };
    row("hourly", e.hourly, "");
    row("daily", e.daily, "");
    const char* state = "";
    switch (e.merged.state) {
      case OutputFileState::absent:
        state = " (missing)";
        break;
      case OutputFileState::not_written:
        state = " (not written: the run stopped before)";
        break;
      case OutputFileState::no_header:
        state = " (ends inside its header)";
        break;
      case OutputFileState::bad_header:
        state = " (its header cannot be read)";
        break;
      case OutputFileState::truncated:
        state = " (ends inside a frame)";
        break;
      case OutputFileState::unreadable:
        state = " (cannot be read to its end)";
        break;
      // An output still being read adds no note.
      case OutputFileState::reading:
        break;
    }
    row("output", e.merged, state);
  }
  out << "</table>\n<p class=\"caption\">Not read: input frames whose hour had passed or came after the event's "
         "last hour, as vrenk skips them; output frames that match no hourly frame of the run.</p>\n";
}

}  // namespace

// Builds the page in one pass onto out. The summary is computed once here, and the Page holds a
// copy of it next to the checklist made from it.
void write_html_page(std::ostream& out, const SeasonReport& report) {
  const SeasonSummary summary = summarize(report);
  Page page{report, summary, make_checklist(report, summary), static_cast<double>(report.cell_count())};
  out << "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
         "<meta charset=\"utf-8\"/>\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n"
         "<title>Merge report: "
      << escaped(report.project) << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n";
  out << "<h1>Merge report: " << escaped(report.project) << "</h1>\n";
  const GridDefinition& g = report.grid;
  out << "<p class=\"facts\">" << report.events.size() << (report.events.size() == 1 ? " event" : " events");
  if (!report.days.empty()) {
    out << ", " << page.date_of(0) << " to " << page.date_of(report.days.size() - 1) << " (" << report.days.size()
        << " model days)";
    // The data-day range is given only when some day had input frames.
    if (summary.days_with_data > 0)
      out << " &#183; input frames on <b>" << count_of(static_cast<std::int64_t>(summary.days_with_data), "day")
          << "</b>, " << page.date_of(summary.first_data_day) << " to " << page.date_of(summary.last_data_day);
    else
      out << " &#183; no input frame read";
  }
  out << " &#183; grid " << report.cols << " x " << report.rows << " cells of " << label_number(g.xdelta) << " x "
      << label_number(g.ydelta) << " (" << escaped(g.projection) << ")</p>\n";
  // The sections are written in this order, and each opens and closes its own markup.
  write_answer(out, page);
  write_worst_days(out, page);
  write_day_charts(out, page);
  write_maps(out, page);
  write_hyetographs(out, page);
  write_run_details(out, page);
  out << "<p class=\"foot\">Written by vrenk_report. Every figure per day is in daily_balance.csv, per cell in "
         "cells.csv (in this folder).</p>\n</body>\n</html>\n";
}

}  // namespace vrenk::report
