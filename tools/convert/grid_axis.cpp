#include "grid_axis.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vrenk::convert {

std::vector<double> cell_centres(double origin, double delta, int count) {
  std::vector<double> centres(static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t i = 0; i < centres.size(); ++i) centres[i] = origin + (static_cast<double>(i) + 0.5) * delta;
  return centres;
}

std::vector<double> cell_bounds(double origin, double delta, int count) {
  std::vector<double> bounds(2 * static_cast<std::size_t>(std::max(count, 0)));
  for (std::size_t i = 0; i < bounds.size() / 2; ++i) {
    bounds[2 * i] = origin + static_cast<double>(i) * delta;
    bounds[2 * i + 1] = origin + static_cast<double>(i + 1) * delta;
  }
  return bounds;
}

// A thousandth of a cell is within the regular grid: fooled by a grid whose spacing varies
// by less (a Gaussian grid of very many rows), written as regular and off by as much.
double spacing_tolerance(const std::vector<double>& centres, double epsilon) {
  if (centres.size() < 2) return 0;
  double largest = 0;
  for (const double c : centres) largest = std::max(largest, std::fabs(c));
  const double delta = std::fabs(centres.back() - centres.front()) / static_cast<double>(centres.size() - 1);
  return 1e-3 * delta + 4 * epsilon * largest;
}

namespace {

// `value` with `digits` significant digits.
double with_digits(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return std::strtod(text, nullptr);
}

// The fewest digits of the origin and the cell size that move no centre of an axis of
// `count` cells by more than a ten-millionth of a cell: coordinates 42.05, 42.15, ... give
// 42 and 0.1, not the 0.09999999999999988 of their differences, and a grid of 1/120
// degree keeps every digit it needs.
void shorten(RegularAxis& axis, std::size_t count) {
  const double allowed = 0.5e-7 * axis.delta;  // half for the size, half for the origin
  for (int digits = 1; digits <= 17; ++digits) {
    const double delta = with_digits(axis.delta, digits);
    if (static_cast<double>(count) * std::fabs(delta - axis.delta) <= allowed) {
      axis.delta = delta;
      break;
    }
  }
  for (int digits = 1; digits <= 17; ++digits) {
    const double origin = with_digits(axis.origin, digits);
    if (std::fabs(origin - axis.origin) <= allowed) {
      axis.origin = origin;
      break;
    }
  }
}

// The cell sizes worth trying for centres stored as 32-bit reals, in the order a product
// would mean them: decimals of up to 6 significant digits (0.05, 0.1, 0.25), then simple
// fractions near the mean spacing (1/120 and 1/24 degree: the convergents of its continued
// fraction with denominators up to 3600, a grid of arc seconds), then longer decimals.
std::vector<double> cell_size_candidates(double mean) {
  std::vector<double> sizes;
  const auto add = [&](double size) {
    if (size > 0 && std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
  };
  for (int digits = 1; digits <= 6; ++digits) add(with_digits(mean, digits));
  double rest = mean, h_before = 0, h = 1, k_before = 1, k = 0;  // convergents h / k
  for (int term = 0; term < 24; ++term) {
    const double a = std::floor(rest);
    const double h_next = a * h + h_before, k_next = a * k + k_before;
    if (k_next > 3600) break;
    add(h_next / k_next);
    h_before = h, h = h_next, k_before = k, k = k_next;
    const double fraction = rest - a;
    if (fraction < 1e-12) break;
    rest = 1 / fraction;
  }
  for (int digits = 7; digits <= 17; ++digits) add(with_digits(mean, digits));
  return sizes;
}

// For centres stored as 32-bit reals: the first cell size of cell_size_candidates with the
// shortest decimal origin from which every centre, computed in 64 bits and rounded to 32,
// is the one stored. A product's coordinates are the 32-bit rounding of the grid it means;
// the rounding moves the centres by up to half a unit of their last place, which the mean
// spacing carries across the grid (0.015 cells over CHIRPS' 7200 columns).
// Fooled by a grid that is no short decimal or simple fraction but whose 32-bit centres a
// shorter one also rounds to: the header's centres are then off the product's by less than
// half a unit of the last place of their 32 bits.
bool shortest_reproducing(RegularAxis& axis, const std::vector<double>& centres) {
  const std::size_t n = centres.size();
  const auto reproduces = [&](double origin, double delta) {
    for (std::size_t i = 0; i < n; ++i) {
      const double stored = axis.descending ? centres[n - 1 - i] : centres[i];
      if (static_cast<float>(origin + (static_cast<double>(i) + 0.5) * delta) != static_cast<float>(stored))
        return false;
    }
    return true;
  };
  for (const double delta : cell_size_candidates(axis.delta))
    for (int digits = 1; digits <= 17; ++digits) {
      const double origin = with_digits(axis.origin, digits);
      if (reproduces(origin, delta)) {
        axis.origin = origin;
        axis.delta = delta;
        return true;
      }
    }
  return false;
}

}  // namespace

std::optional<RegularAxis> regular_axis(const std::vector<double>& centres, double single_cell_size, double tolerance,
                                        std::string& error, bool single_precision) {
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
  if (!single_precision || !shortest_reproducing(axis, centres)) shorten(axis, n);
  return axis;
}

}  // namespace vrenk::convert
