#include "grid_axis.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vrenk::convert {

std::vector<double> cell_centres(float origin, float delta, int count) {
  std::vector<double> centres(static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t i = 0; i < centres.size(); ++i)
    centres[i] = double{origin} + (static_cast<double>(i) + 0.5) * double{delta};
  return centres;
}

std::vector<double> cell_bounds(float origin, float delta, int count) {
  std::vector<double> bounds(2 * static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t i = 0; i < bounds.size() / 2; ++i) {
    bounds[2 * i] = double{origin} + static_cast<double>(i) * double{delta};
    bounds[2 * i + 1] = double{origin} + static_cast<double>(i + 1) * double{delta};
  }
  return bounds;
}

double spacing_tolerance(const std::vector<double>& centres, double epsilon) {
  if (centres.size() < 2) return 0;
  double largest = 0;
  for (const double c : centres) largest = std::max(largest, std::fabs(c));
  const double delta = std::fabs(centres.back() - centres.front()) / static_cast<double>(centres.size() - 1);
  return 1e-3 * delta + 4 * epsilon * largest;
}

std::optional<RegularAxis> regular_axis(const std::vector<double>& centres, double single_cell_size, double tolerance,
                                        std::string& error) {
  RegularAxis axis;
  const std::size_t n = centres.size();
  if (n == 0) {
    error = "has no values";
    return std::nullopt;
  }
  if (n == 1) {
    if (!(single_cell_size > 0)) {
      error = "has one value and no cell bounds, so its cell size is unknown";
      return std::nullopt;
    }
    axis.delta = single_cell_size;
    axis.origin = centres[0] - 0.5 * single_cell_size;
    return axis;
  }
  // The mean spacing from the two ends: exact for coordinates written as origin + (i + 0.5) x delta.
  const double step = (centres[n - 1] - centres[0]) / static_cast<double>(n - 1);
  if (!(step != 0) || !std::isfinite(step)) {
    error = "does not change from its first to its last value";
    return std::nullopt;
  }
  double worst = 0;
  std::size_t worst_at = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const double difference = std::fabs((centres[i] - centres[i - 1]) - step);
    if (!(difference <= worst)) {
      worst = difference;
      worst_at = i;
    }
  }
  if (!(worst <= tolerance)) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "is not regular: the spacing between values %zu and %zu is %.9g, %.3g away from the mean "
                  "spacing %.9g (allowed %.3g)",
                  worst_at, worst_at + 1, centres[worst_at] - centres[worst_at - 1], worst, step, tolerance);
    error = text;
    return std::nullopt;
  }
  axis.descending = step < 0;
  axis.delta = std::fabs(step);
  axis.origin = std::min(centres[0], centres[n - 1]) - 0.5 * axis.delta;
  return axis;
}

}  // namespace vrenk::convert
