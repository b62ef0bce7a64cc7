/*
 * Draws the day charts and the hourly hyetograph as SVG text. time_series_svg and bar_chart_svg
 * share one 1040 by 300 frame. make_plot picks a y scale topped at a round multiple, and draw_axes
 * lays the grid, y labels and date ticks from date_ticks. The lines or bars then go on top, with
 * day i centred in its own equal slot. hyetograph_svg keeps its own 1040 by 240 frame with hours
 * on x. It widens its axis so that the last day mark's label fits, and it draws input and output
 * side by side in each hour. Every chart returns the text from SvgText::finish.
 */
#include "page/svg_charts.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "figures/text_format.hpp"
#include "page/svg_axes.hpp"

namespace vrenk::report {

namespace {

constexpr double kWidth = 1040;
constexpr double kHeight = 300;
// Margins: y labels on the left, the legend above the plot, and dates and the axis caption below
// it.
constexpr double kLeft = 64, kRight = 30, kTop = 34, kBottom = 46;

// The plot area and its scales: day index to x (the middle of the day's slot), value to y.
struct DayPlot {
  std::size_t days = 0;
  double top_value = 1;
  // Width of one day's slot; the max with 1 avoids dividing by zero when there are no dates. For
  // 365 days the slot is 946/365, about 2.59 px.
  double slot() const { return (kWidth - kLeft - kRight) / static_cast<double>(std::max<std::size_t>(days, 1)); }
  double x(std::size_t day) const { return kLeft + (static_cast<double>(day) + 0.5) * slot(); }
  // Value 0 maps to the plot's bottom at 254 and top_value to kTop at 34.
  double y(double value) const { return kTop + (kHeight - kTop - kBottom) * (1 - value / top_value); }
};

DayPlot make_plot(std::size_t days, double largest) {
  DayPlot plot;
  plot.days = days;
  // The step is a round fifth of the largest value, and the top is the first multiple of it at or
  // above that value. For a largest value of 37, nice_step(7.4) is 10, so the top is 40. With
  // nothing above 0 the step and the top are both 0.2, so an empty chart still has a y axis.
  const double step = nice_step(largest > 0 ? largest / 5 : 0.2);
  plot.top_value = std::max(step, std::ceil(largest / step - 1e-9) * step);
  return plot;
}

constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string short_date(const Date& date) {
  const std::string month = date.month >= 1 && date.month <= 12 ? kMonths[date.month - 1] : "?";
  return std::to_string(date.day) + " " + month;
}

// Axes, grid lines and labels; dates below the x axis at a step that leaves them room.
void draw_axes(SvgText& svg, const DayPlot& plot, const std::vector<Date>& dates, const std::string& y_label) {
  // The same fifth is taken again: a top of 40 gives a step of 10 and ticks at 0, 10, 20, 30 and
  // 40.
  const double step = nice_step(plot.top_value / 5);
  for (const double value : ticks_between(0, plot.top_value, step)) {
    const double y = plot.y(value);
    svg.line(kLeft, y, kWidth - kRight, y, "stroke=\"#dddddd\"");
    svg.text(kLeft - 6, y + 4, label_number(value), "text-anchor=\"end\" fill=\"#333333\"");
  }
  // The y label is rotated about its own anchor point, so it stays centred on the plot's height.
  svg.text(14, kTop + (kHeight - kTop - kBottom) / 2, y_label,
           "text-anchor=\"middle\" fill=\"#333333\" transform=\"rotate(-90 14 " +
               px(kTop + (kHeight - kTop - kBottom) / 2) + ")\"");
  const double bottom = kHeight - kBottom;
  svg.line(kLeft, bottom, kWidth - kRight, bottom, "stroke=\"#333333\"");
  svg.line(kLeft, kTop, kLeft, bottom, "stroke=\"#333333\"");
  for (const auto& [i, label] : date_ticks(dates)) {
    svg.line(plot.x(i), bottom, plot.x(i), bottom + 4, "stroke=\"#333333\"");
    svg.text(plot.x(i), bottom + 17, label, "text-anchor=\"middle\" fill=\"#333333\"");
  }
  // Caption under the dates: the first date's year, or a range when the run crosses a year end.
  if (!dates.empty()) {
    std::string years = std::to_string(dates.front().year);
    if (dates.back().year != dates.front().year) years += " to " + std::to_string(dates.back().year);
    svg.text(kLeft + (kWidth - kLeft - kRight) / 2, kHeight - 8, "Model day (" + years + ")",
             "text-anchor=\"middle\" fill=\"#333333\"");
  }
}

// Only finite values count, and the result is never below 0, so NaN gaps and infinities do not
// stretch the scale.
double largest_of(const std::vector<double>& values) {
  double top = 0;
  for (const double v : values)
    if (std::isfinite(v)) top = std::max(top, v);
  return top;
}

}  // namespace

std::vector<std::pair<std::size_t, std::string>> date_ticks(const std::vector<Date>& dates) {
  std::vector<std::pair<std::size_t, std::string>> ticks;
  if (dates.size() > 45) {
    // Month starts; over many months every second, third, sixth or twelfth of them, counted
    // from January so that the labels keep their places from year to year.
    std::size_t months = 0;
    for (const Date& d : dates) months += d.day == 1;
    int every = 1;
    // Picks the first of 1, 2, 3, 6 and 12 that leaves at most 14 labels, staying at 12 if even
    // that is too many. For 36 month starts, 36 and 18 are too many, so every third month is
    // labelled: Jan, Apr, Jul and Oct.
    for (const int k : {1, 2, 3, 6, 12}) {
      every = k;
      if (months / static_cast<std::size_t>(k) <= 14) break;
    }
    for (std::size_t i = 0; i < dates.size(); ++i) {
      const Date& d = dates[i];
      if (d.day != 1 || d.month < 1 || d.month > 12 || (d.month - 1) % every != 0) continue;
      std::string label = kMonths[d.month - 1];
      // Only January carries the year, so a year boundary stays readable without crowding the
      // axis.
      if (d.month == 1) label.append(" ").append(std::to_string(d.year));
      ticks.emplace_back(i, label);
    }
    return ticks;
  }
  // For 45 days or fewer, every is the number of days per label for at most 14 labels, rounded up
  // to 1, 2, 3, 7 or 14. For 30 days, every is 3, so the labels fall on days 0, 3, ..., 27.
  const std::size_t every =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(static_cast<double>(dates.size()) / 14.0)));
  std::size_t step = 14;
  static constexpr std::size_t kSteps[] = {1, 2, 3, 7, 14};
  for (const std::size_t s : kSteps)
    if (s >= every) {
      step = s;
      break;
    }
  for (std::size_t i = 0; i < dates.size(); i += step) ticks.emplace_back(i, short_date(dates[i]));
  return ticks;
}

std::string time_series_svg(const std::string& id, const std::string& description, const std::vector<Date>& dates,
                            const std::vector<DaySeries>& series, const std::string& y_label) {
  // All series share one scale, set by the largest finite value among them.
  double largest = 0;
  for (const DaySeries& s : series) largest = std::max(largest, largest_of(s.values));
  const DayPlot plot = make_plot(dates.size(), largest);
  SvgText svg(id, kWidth, kHeight, description);
  draw_axes(svg, plot, dates, y_label);

  for (const DaySeries& s : series) {
    const std::string style = "fill=\"none\" stroke=\"" + s.colour + "\" stroke-width=\"" + px(s.stroke_width) +
                              "\" stroke-linejoin=\"round\"" +
                              (s.dash.empty() ? "" : " stroke-dasharray=\"" + s.dash + "\"");
    std::string points;
    // Each run of finite values becomes its own polyline, so a NaN leaves a gap instead of a line
    // drawn across it.
    const auto flush = [&] {
      if (points.empty()) return;
      svg.add("<polyline class=\"series\" points=\"" + points + "\" " + style + "/>");
      points.clear();
    };
    for (std::size_t i = 0; i < s.values.size() && i < dates.size(); ++i) {
      if (!std::isfinite(s.values[i])) {
        flush();
        continue;
      }
      if (!points.empty()) points += ' ';
      // Negative values are drawn on the zero line.
      points += px(plot.x(i)) + "," + px(plot.y(std::max(0.0, s.values[i])));
    }
    // A single day is a point, not a line.
    if (dates.size() == 1 && !points.empty())
      svg.add("<circle cx=\"" + px(plot.x(0)) + "\" cy=\"" + px(plot.y(std::max(0.0, s.values[0]))) +
              "\" r=\"3\" fill=\"" + s.colour + "\"/>");
    // Emits the last run; runs that end at a NaN were emitted inside the loop.
    flush();
  }

  // Legend entries run left to right along y 16, each advancing 40 px plus 7 px per byte of its
  // name.
  double legend_x = kLeft + 8;
  for (const DaySeries& s : series) {
    svg.line(legend_x, 16, legend_x + 24, 16,
             "stroke=\"" + s.colour + "\" stroke-width=\"" + px(std::max(2.0, s.stroke_width)) + "\"" +
                 (s.dash.empty() ? "" : " stroke-dasharray=\"" + s.dash + "\""));
    svg.text(legend_x + 30, 20, s.name, "fill=\"#222222\"");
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
  // Bars take 80% of the slot and are at least 1 px wide, so they stay visible over long runs.
  const double width = std::max(1.0, plot.slot() * 0.8);
  for (std::size_t i = 0; i < values.size() && i < dates.size(); ++i) {
    // Days with zero, negative or NaN values get no bar.
    if (!(values[i] > 0)) continue;
    const double y = plot.y(values[i]);
    svg.rect(plot.x(i) - width / 2, y, width, plot.y(0) - y, "class=\"bar\" fill=\"" + colour + "\"");
  }
  std::vector<std::size_t> order(std::min(values.size(), dates.size()));
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Day indices from highest value to lowest. The stable sort keeps the earlier day first on ties,
  // so equal peaks are labelled in date order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
  for (std::size_t k = 0; k < order.size() && k < labelled; ++k) {
    const std::size_t i = order[k];
    // Labelling stops at the first value not above 0, since those days have no bar to sit on.
    if (!(values[i] > 0)) break;
    svg.text(plot.x(i), plot.y(values[i]) - 5, short_date(dates[i]),
             "text-anchor=\"middle\" fill=\"#222222\" font-size=\"11\"");
  }
  return svg.finish();
}

}  // namespace vrenk::report

namespace vrenk::report {

std::string hyetograph_svg(const std::string& id, const std::string& description,
                           const std::vector<HyetographBar>& bars, double hours,
                           const std::vector<std::pair<double, std::string>>& marks, const GaugeDay* lost) {
  constexpr double width = 1040, height = 240, left = 64, right = 30, top = 30, bottom = 40;
  double largest = 0;
  for (const HyetographBar& b : bars) {
    if (std::isfinite(b.hourly)) largest = std::max(largest, b.hourly);
    if (b.has_output && std::isfinite(b.output)) largest = std::max(largest, b.output);
  }
  // The lost day's amount spread evenly over 24 hours: 12 mm gives 0.5 mm/h. It is included in the
  // scale, so its band fits under the top.
  const double lost_level = lost != nullptr ? lost->amount / 24 : 0;  // mm per hour over the day
  largest = std::max(largest, lost_level);
  // A round quarter of the largest value: 3.2 gives a step of 1 and a top of 4, and no rain gives
  // 0.25.
  const double step = nice_step(largest > 0 ? largest / 4 : 0.25);
  const double top_value = std::max(step, std::ceil(largest / step - 1e-9) * step);
  double span = std::max(hours, 1.0);
  // The hours axis goes on past the last hour as far as the last date needs to be read.
  for (const auto& [at, label] : marks)
    span = std::max(span, at * (width - left - right) / (width - left - 8 - text_width(label)));
  // The span covers x(at) + 8 + label width ≤ width for each mark. With 72 hours and a 60 px label
  // at hour 72, the span becomes 72*946/908, about 75 hours.
  const double slot = (width - left - right) / span;
  // x(at) is the end of hour at, so the bar for hour at spans from at-1 to at.
  const auto x = [&](double at) { return left + at * slot; };
  const auto y = [&](double value) { return top + (height - top - bottom) * (1 - value / top_value); };
  SvgText svg(id, width, height, description);
  for (const double v : ticks_between(0, top_value, step)) {
    svg.line(left, y(v), width - right, y(v), "stroke=\"#dddddd\"");
    svg.text(left - 6, y(v) + 4, label_number(v), "text-anchor=\"end\" fill=\"#333333\"");
  }
  svg.text(14, top + (height - top - bottom) / 2, "mm per hour",
           "text-anchor=\"middle\" fill=\"#333333\" transform=\"rotate(-90 14 " +
               px(top + (height - top - bottom) / 2) + ")\"");
  const double base = height - bottom;
  for (const auto& [at, label] : marks) {
    svg.line(x(at), top, x(at), base + 4, "stroke=\"#999999\" stroke-dasharray=\"3 3\"");
    svg.text(x(at) + 4, base + 17, label, "fill=\"#333333\"");
  }
  // Each hour's slot: the hourly input in its left half, the output in its right half.
  const double half = std::max(0.5, slot * 0.42);
  for (const HyetographBar& b : bars) {
    // Each bar starts 8% into its slot, and two halves of 42% fill 84% of it, leaving a gap
    // between hours.
    const double left_edge = x(b.at - 1) + slot * 0.08;
    if (b.hourly > 0) svg.rect(left_edge, y(b.hourly), half, base - y(b.hourly), "class=\"hourly\" fill=\"#e6550d\"");
    if (!b.has_output) continue;
    // Output written as asterisks has no value to draw, so a star marks it near the plot's top,
    // over the output half.
    if (std::isnan(b.output)) {
      svg.text(left_edge + half * 1.5, top + 10, "*", "text-anchor=\"middle\" fill=\"#a50f15\" font-weight=\"bold\"");
    } else if (b.output > 0) {
      svg.rect(left_edge + half, y(b.output), half, base - y(b.output), "class=\"output\" fill=\"#08306b\"");
    }
  }
  // Drawn only when the day ends after the axis starts; a day that starts before the axis is cut
  // at hour 0.
  if (lost_level > 0 && lost->from + 24 > 0) {
    // Behind nothing: the cell has no hourly bar in the day.
    const double from = x(std::max(0.0, lost->from)), to = x(lost->from + 24);
    svg.rect(from, y(lost_level), to - from, base - y(lost_level),
             "class=\"gauge\" fill=\"#74c476\" fill-opacity=\"0.35\" stroke=\"#238b45\" stroke-dasharray=\"4 2\"");
    // When the label would rise above the plot's top, it goes just inside the band instead.
    const double label_y = y(lost_level) - 4 < top + 4 ? y(lost_level) + 14 : y(lost_level) - 4;
    svg.text(from + 4, label_y,
             "gauge " + rounded(lost->amount, 2) + " mm on " + lost->date +
                 ", not in the output: " + rounded(lost_level, 2) + " mm/h over its 24 hours",
             "fill=\"#00441b\"");
  }
  // The axes come after the bars, so the lines paint over them.
  svg.line(left, base, width - right, base, "stroke=\"#333333\"");
  svg.line(left, top, left, base, "stroke=\"#333333\"");
  svg.rect(left + 8, 10, 14, 10, "fill=\"#e6550d\"");
  svg.text(left + 26, 19, "hourly input", "fill=\"#222222\"");
  svg.rect(left + 128, 10, 14, 10, "fill=\"#08306b\"");
  svg.text(left + 146, 19, "merged output", "fill=\"#222222\"");
  svg.text(left + 262, 19, "* written as asterisks", "fill=\"#a50f15\"");
  // The gauge swatch appears whenever there is a lost amount above 0.
  if (lost_level > 0) {
    svg.rect(left + 420, 10, 14, 10, "fill=\"#74c476\" fill-opacity=\"0.35\" stroke=\"#238b45\"");
    svg.text(left + 438, 19, "gauge day not distributed", "fill=\"#222222\"");
  }
  return svg.finish();
}

}  // namespace vrenk::report
