#pragma once
// Maps of per-cell values: one square per grid cell (or per block of cells on large
// grids), coloured by up to eight classes above 0, with the colour legend below and
// the grid's coordinates on the axes. Row 1 of the grid is drawn at the bottom: an r2c
// origin is the lower-left corner of the grid.
#include <array>
#include <string>
#include <vector>

#include "common/run_state.hpp"

namespace vrenk::report {

struct MapPalette {
  std::string zero;                    // cells at 0 (or below)
  std::array<std::string, 8> classes;  // light to dark
};

const MapPalette& rain_palette();
const MapPalette& loss_palette();
const MapPalette& count_palette();

struct MapLayer {
  std::string id;
  std::string description;                      // the SVG title
  std::string unit;                             // for the legend, "mm" or "days"
  const std::vector<double>* values = nullptr;  // rows x columns, row-major
  std::vector<double> breaks;                   // upper limits of the classes above 0, increasing
  const MapPalette* palette = nullptr;
};

/// Class limits for the values above 0: the eighths of their distribution, each rounded
/// up to two significant digits (whole numbers for counts), so that skewed fields such as
/// rain totals still show their pattern. Maps compared side by side share one set.
std::vector<double> class_breaks(std::vector<double> values, bool whole_numbers);

/// Cells per side of a drawn block, so that a map has at most about 160 blocks per side.
std::int32_t map_block(std::int32_t rows, std::int32_t cols);

std::string map_svg(const MapLayer& layer, const GridDefinition& grid, std::int32_t rows, std::int32_t cols);

}  // namespace vrenk::report
