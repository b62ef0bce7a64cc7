#pragma once
// Day charts: a time series of per-day values (one line per series) and a bar chart,
// both over the same run of days with dated x axes and labelled y axes in mm.
#include <string>
#include <vector>

#include "day_stats.hpp"

namespace vrenk::report {

struct DaySeries {
  std::string name;
  std::string colour;
  double stroke_width = 1.5;
  std::string dash;            // SVG stroke-dasharray, empty for a solid line
  std::vector<double> values;  // one per day; NaN where unknown (a gap in the line)
};

std::string time_series_svg(const std::string& id, const std::string& description, const std::vector<Date>& dates,
                            const std::vector<DaySeries>& series, const std::string& y_label);

/// Bars of one value per day; the `labelled` highest bars get their date written above them.
std::string bar_chart_svg(const std::string& id, const std::string& description, const std::vector<Date>& dates,
                          const std::vector<double>& values, const std::string& colour, const std::string& y_label,
                          std::size_t labelled);

}  // namespace vrenk::report
