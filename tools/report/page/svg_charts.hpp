#pragma once
// Day charts: a time series of per-day values (one line per series) and a bar chart,
// both over the same run of days with dated x axes and labelled y axes in mm.
#include <string>
#include <utility>
#include <vector>

#include "figures/day_stats.hpp"

namespace vrenk::report {

struct DaySeries {
  std::string name;
  std::string colour;
  double stroke_width = 1.5;
  std::string dash;            // SVG stroke-dasharray, empty for a solid line
  std::vector<double> values;  // one per day; NaN where unknown (a gap in the line)
};

/// Where the x axis of a day chart is labelled: at month starts ("Jan 2018", "Feb", ...)
/// over more than 45 days, else every 1, 2, 3, 7 or 14 days ("5 Jan").
std::vector<std::pair<std::size_t, std::string>> date_ticks(const std::vector<Date>& dates);

std::string time_series_svg(const std::string& id, const std::string& description, const std::vector<Date>& dates,
                            const std::vector<DaySeries>& series, const std::string& y_label);

/// Bars of one value per day; the `labelled` highest bars get their date written above them.
std::string bar_chart_svg(const std::string& id, const std::string& description, const std::vector<Date>& dates,
                          const std::vector<double>& values, const std::string& colour, const std::string& y_label,
                          std::size_t labelled);

}  // namespace vrenk::report

namespace vrenk::report {

/// One hour of a hyetograph as drawn: its place on the axis (hours from the window's start)
/// and its values; an output value that is NaN was written as asterisks.
struct HyetographBar {
  double at = 0;
  double hourly = 0;
  double output = 0;
  bool has_output = false;
};

/// A gauge's daily amount that the merge could not spread over the hours (the cell had no
/// hourly rain that day): drawn as its level spread evenly over the day's 24 hours, which
/// start after hour `from` of the axis.
struct GaugeDay {
  double from = 0;
  double amount = 0;  // mm in the day
  std::string date;
};

/// Bars of the hourly input with the merged output beside them, hour by hour, over
/// `hours` hours; `marks` label places on the axis (day starts); `lost`, when given, the
/// gauge's amount of a day that is not in the output.
std::string hyetograph_svg(const std::string& id, const std::string& description,
                           const std::vector<HyetographBar>& bars, double hours,
                           const std::vector<std::pair<double, std::string>>& marks, const GaugeDay* lost = nullptr);

}  // namespace vrenk::report
