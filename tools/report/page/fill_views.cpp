/*
 * Draws the page's fill pictures. outputs_filled decides whether they appear at all.
 * write_fill_chart draws one event's bars of grid-mean filled amount per day. write_fill_map draws
 * the season map of filled_mm per cell. Each writer closes the chart div it opens.
 */
#include "page/fill_views.hpp"

#include <algorithm>

#include "figures/text_format.hpp"
#include "page/svg_charts.hpp"
#include "page/svg_maps.hpp"

namespace vrenk::report {

// True as soon as any event's merged output reports a fill; false for a report with no events.
bool outputs_filled(const SeasonReport& report) {
  return std::any_of(report.events.begin(), report.events.end(),
                     [](const EventInfo& e) { return e.merged.fill.filled(); });
}

void write_fill_chart(std::ostream& out, const std::string& suffix, const std::vector<Date>& dates,
                      const std::vector<double>& filled) {
  out << "<div class=\"chart\">\n<h3>Filled daily amount per day</h3>\n"
      << bar_chart_svg("chart-filled" + suffix, "Daily amount filled by vrenk --fill-dry per day, grid mean", dates,
                       filled, "#41ab5d", "mm (grid mean)", 3)
      << "<p class=\"caption\">The gauge amount of cells whose hourly sum was 0 that day, spread over the day's "
         "hours by the fill that the output's header names: it is in the output. The three largest days are "
         "dated.</p>\n</div>\n";
}

void write_fill_map(std::ostream& out, const SeasonReport& report) {
  const std::vector<double>& filled = report.cells.filled;
  out << "<div class=\"chart\">\n<h3>Filled daily amount</h3>\n";
  // The map is drawn only when some cell has a value above 0. Otherwise a sentence carries the
  // same map-filled id, so the element still exists.
  if (!std::any_of(filled.begin(), filled.end(), [](double v) { return v > 0; })) {
    out << "<p class=\"nothing\" id=\"map-filled\">Nothing to show: no cell-day without hourly rain had a daily "
           "amount to fill.</p>\n</div>\n";
    return;
  }
  // Class breaks come from the filled values alone, so this map's scale is not shared with the
  // rain maps.
  const MapLayer layer{"map-filled",
                       "Season daily amount filled by vrenk --fill-dry per cell",
                       "mm",
                       &filled,
                       class_breaks(filled, false, "mm"),
                       &rain_palette()};
  out << map_svg(layer, report.grid, report.rows, report.cols)
      << "<p class=\"caption\">Daily amounts of cell-days without hourly rain that the fill spread over the day's "
         "hours (filled_mm in cells.csv).</p>\n</div>\n";
}

}  // namespace vrenk::report
