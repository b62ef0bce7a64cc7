/*
 * Draws per-day SVG charts on a fixed 1040 by 300 pixel canvas: a line chart with one polyline per
 * series, and a bar chart. Both take the largest finite value and build a DayPlot whose top is a
 * whole number of nice steps. They then draw the shared axes with dated ticks, and place each mark
 * at the middle of its day's slot. Each chart is assembled in one SvgText and returned as its
 * finished text.
 */
#include "svg_charts.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "svg_axes.hpp"
#include "text_format.hpp"

namespace vrenk::report {

namespace {

constexpr double kWidth = 1040;
constexpr double kHeight = 300;
// Margins around the plot area in pixels: y labels on the left, the series legend in the top
// margin, and date labels and the x title below.
constexpr double kLeft = 64, kRight = 30, kTop = 34, kBottom = 46;

// The plot area and its scales: day index to x (the middle of the day's slot), value to y.
struct DayPlot {
  std::size_t days = 0;
  double top_value = 1;
  // The plot is 946 pixels wide, divided evenly among the days, so 31 days get about 30.5 pixels
  // each; zero days count as one to avoid dividing by zero.
  double slot() const { return (kWidth - kLeft - kRight) / static_cast<double>(std::max<std::size_t>(days, 1)); }
  double x(std::size_t day) const { return kLeft + (static_cast<double>(day) + 0.5) * slot(); }
  // top_value maps to y 34 and 0 maps to the x axis at y 254; larger values would go above the
  // plot.
  double y(double value) const { return kTop + (kHeight - kTop - kBottom) * (1 - value / top_value); }
};

DayPlot make_plot(std::size_t days, double largest) {
  DayPlot plot;
  plot.days = days;
  // The step aims at about five ticks, and the top is rounded up to a whole number of steps, at
  // least one. For example, with a step of 5 and a largest value of 23, ceil(4.6) gives a top of
  // 25. The 1e-9 keeps a largest value of exactly 25 at 25 instead of 30.
  const double step = nice_step(largest > 0 ? largest / 5 : 0.2);
  plot.top_value = std::max(step, std::ceil(largest / step - 1e-9) * step);
  return plot;
}

std::string short_date(const Date& date) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // A month outside 1 to 12 shows as "?" rather than indexing past the table.
  const std::string month = date.month >= 1 && date.month <= 12 ? kMonths[date.month - 1] : "?";
  return std::to_string(date.day) + " " + month;
}

// Axes, grid lines and labels; dates below the x axis at a step that leaves them room.
void draw_axes(SvgText& svg, const DayPlot& plot, const std::vector<Date>& dates, const std::string& y_label) {
  const double step = nice_step(plot.top_value / 5);
  for (const double value : ticks_between(0, plot.top_value, step)) {
    const double y = plot.y(value);
    svg.line(kLeft, y, kWidth - kRight, y, "stroke=\"#dddddd\"");
    svg.text(kLeft - 6, y + 4, label_number(value), "text-anchor=\"end\" fill=\"#333333\"");
  }
  svg.text(14, kTop + (kHeight - kTop - kBottom) / 2, y_label,
           "text-anchor=\"middle\" fill=\"#333333\" transform=\"rotate(-90 14 " +
               px(kTop + (kHeight - kTop - kBottom) / 2) + ")\"");
  const double bottom = kHeight - kBottom;
  svg.line(kLeft, bottom, kWidth - kRight, bottom, "stroke=\"#333333\"");
  svg.line(kLeft, kTop, kLeft, bottom, "stroke=\"#333333\"");
  // Allows at most about 14 date labels. The step is then raised to the next entry of kSteps, so
  // labels fall on days, weeks or multiples of 28. For example, 120 days give every = 9, a step of
  // 14, and labels at days 0, 14, … 112.
  const std::size_t every =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(static_cast<double>(dates.size()) / 14.0)));
  static constexpr std::size_t kSteps[] = {1, 2, 3, 7, 14, 28, 56, 91, 182, 364};
  // If every exceeds 364, the largest step is used, and more than 14 labels may then appear.
  std::size_t label_step = kSteps[std::size(kSteps) - 1];
  for (const std::size_t s : kSteps)
    if (s >= every) {
      label_step = s;
      break;
    }
  for (std::size_t i = 0; i < dates.size(); i += label_step) {
    svg.line(plot.x(i), bottom, plot.x(i), bottom + 4, "stroke=\"#333333\"");
    svg.text(plot.x(i), bottom + 17, short_date(dates[i]), "text-anchor=\"middle\" fill=\"#333333\"");
  }
  if (!dates.empty()) {
    // The year range comes from the first and last dates only, so it assumes the dates run in
    // order.
    std::string years = std::to_string(dates.front().year);
    if (dates.back().year != dates.front().year) years += " to " + std::to_string(dates.back().year);
    svg.text(kLeft + (kWidth - kLeft - kRight) / 2, kHeight - 8, "Model day (" + years + ")",
             "text-anchor=\"middle\" fill=\"#333333\"");
  }
}

double largest_of(const std::vector<double>& values) {
  double top = 0;
  // Non-finite values are skipped, and because the top starts at 0, negative values never set the
  // scale.
  for (const double v : values)
    if (std::isfinite(v)) top = std::max(top, v);
  return top;
}

}  // namespace

std::string time_series_svg(const std::string& id, const std::string& description, const std::vector<Date>& dates,
                            const std::vector<DaySeries>& series, const std::string& y_label) {
  double largest = 0;
  // All series share one y scale, so their lines can be compared directly.
  for (const DaySeries& s : series) largest = std::max(largest, largest_of(s.values));
  const DayPlot plot = make_plot(dates.size(), largest);
  SvgText svg(id, kWidth, kHeight, description);
  draw_axes(svg, plot, dates, y_label);

  for (const DaySeries& s : series) {
    const std::string style = "fill=\"none\" stroke=\"" + s.colour + "\" stroke-width=\"" + px(s.stroke_width) +
                              "\" stroke-linejoin=\"round\"" +
                              (s.dash.empty() ? "" : " stroke-dasharray=\"" + s.dash + "\"");
    std::string points;
    // Writes the collected points as one polyline and clears them. It is called at every
    // non-finite value, so an unknown day leaves a gap between separate polylines.
    const auto flush = [&] {
      if (points.empty()) return;
      svg.add("<polyline class=\"series\" points=\"" + points + "\" " + style + "/>");
      points.clear();
    };
    // Stops at the shorter of the series values and the dates, so extra entries on either side are
    // ignored.
    for (std::size_t i = 0; i < s.values.size() && i < dates.size(); ++i) {
      if (!std::isfinite(s.values[i])) {
        flush();
        continue;
      }
      if (!points.empty()) points += ' ';
      // Negative values are drawn at 0 so that no line dips below the x axis.
      points += px(plot.x(i)) + "," + px(plot.y(std::max(0.0, s.values[i])));
    }
    // A single day is a point, not a line.
    if (dates.size() == 1 && !points.empty())
      svg.add("<circle cx=\"" + px(plot.x(0)) + "\" cy=\"" + px(plot.y(std::max(0.0, s.values[0]))) +
              "\" r=\"3\" fill=\"" + s.colour + "\"/>");
    // Flushes the last run; for a single day, this also writes a one-point polyline next to the
    // circle.
    flush();
  }

  double legend_x = kLeft + 8;
  for (const DaySeries& s : series) {
    svg.line(legend_x, 16, legend_x + 24, 16,
             "stroke=\"" + s.colour + "\" stroke-width=\"" + px(std::max(2.0, s.stroke_width)) + "\"" +
                 (s.dash.empty() ? "" : " stroke-dasharray=\"" + s.dash + "\""));
    svg.text(legend_x + 30, 20, s.name, "fill=\"#222222\"");
    // Legend entries go left to right, each advancing 40 pixels plus about 7 per character of its
    // name, with no wrapping.
    legend_x += 40 + 7.0 * static_cast<double>(s.name.size());
  }
  return svg.finish();
}

std::string bar_chart_svg(const std::string& id, const std::string& description, const std::vector<Date>& dates,
                          const std::vector<double>& values, const std::string& colour, const std::string& y_label,
                          std::size_t labelled) {
  const DayPlot plot = make_plot(dates.size(), largest_of(values));
  SvgText svg(id, kWidth, kHeight, description);
  draw_axes(svg, plot, dates, y_label);
  // Bars fill 80% of their slot but stay at least 1 pixel wide when there are many days.
  const double width = std::max(1.0, plot.slot() * 0.8);
  for (std::size_t i = 0; i < values.size() && i < dates.size(); ++i) {
    // The negated test skips zero, negative and NaN values alike.
    if (!(values[i] > 0)) continue;
    const double y = plot.y(values[i]);
    // The bar reaches from its value down to the zero line at plot.y(0).
    svg.rect(plot.x(i) - width / 2, y, width, plot.y(0) - y, "class=\"bar\" fill=\"" + colour + "\"");
  }
  std::vector<std::size_t> order(std::min(values.size(), dates.size()));
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Day indices by value, highest first; the stable sort keeps the earlier day first among equal
  // values.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
  for (std::size_t k = 0; k < order.size() && k < labelled; ++k) {
    const std::size_t i = order[k];
    // Sorted highest first, so the first value that is not positive means no labelled bars remain.
    if (!(values[i] > 0)) break;
    svg.text(plot.x(i), plot.y(values[i]) - 5, short_date(dates[i]),
             "text-anchor=\"middle\" fill=\"#222222\" font-size=\"11\"");
  }
  return svg.finish();
}

}  // namespace vrenk::report
