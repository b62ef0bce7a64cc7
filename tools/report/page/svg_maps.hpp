#pragma once
// Maps of per-cell values: one square per grid cell (or per block of cells on large
// grids), coloured by up to eight classes above 0, with the colour legend below and
// the grid's coordinates on the axes. Row 1 of the grid is drawn at the bottom: an r2c
// origin is the lower-left corner of the grid.
#include <array>
#include <string>
#include <vector>

#include "common/grid_definition.hpp"

namespace vrenk::report {

struct MapPalette {
  std::string zero;                    // cells at 0 (or below)
  std::array<std::string, 8> classes;  // light to dark
};

const MapPalette& rain_palette();
const MapPalette& loss_palette();
const MapPalette& count_palette();

/// Class limits of a map and how they were made, for its legend.
struct ClassBreaks {
  std::vector<double> limits;  // upper limits of the classes above 0, increasing
  std::string how;             // "equal steps of 5 mm", ...
};

struct MapLayer {
  std::string id;
  std::string description;                      // the SVG title
  std::string unit;                             // for the legend, "mm" or "days"
  const std::vector<double>* values = nullptr;  // rows x columns, row-major
  ClassBreaks breaks;
  const MapPalette* palette = nullptr;
};

/// Class limits for the values above 0, on round numbers (1, 1.5, 2, 2.5, 3, 4, 5, 6, 8
/// times a power of ten; whole numbers for counts): equal steps from 0 when they spread
/// the cells over the classes, else the eighths of the cells' distribution rounded up to
/// such numbers, so that skewed fields such as rain totals still show their pattern. The
/// legend says which. Maps compared side by side share one set.
ClassBreaks class_breaks(std::vector<double> values, bool whole_numbers, const std::string& unit);

/// The smallest of 1, 1.5, 2, 2.5, 3, 4, 5, 6, 8 times a power of ten that is at least `value` (> 0).
double round_up_nice(double value);

/// A map of the ratio of two season totals per cell (gauge / hourly): classes spaced
/// evenly in log about 1 (limits 1/4, 1/2, 2/3, 0.8, 1.25, 1.5, 2, 4) on a diverging
/// scale, brown where the gauge has less, blue-green where it has more; cells with gauge
/// rain and no hourly rain in a colour of their own, cells with neither in grey.
std::string bias_map_svg(const std::string& id, const std::string& description, const std::vector<double>& daily,
                         const std::vector<double>& hourly, const GridDefinition& grid, std::int32_t rows,
                         std::int32_t cols);

/// Cells per side of a drawn block, so that a map has at most about 160 blocks per side.
std::int32_t map_block(std::int32_t rows, std::int32_t cols);

std::string map_svg(const MapLayer& layer, const GridDefinition& grid, std::int32_t rows, std::int32_t cols);

}  // namespace vrenk::report
