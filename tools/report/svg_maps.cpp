/*
 * Turns a per-cell field into an SVG map. class_breaks derives up to eight class limits from the
 * positive values, and map_block picks how many cells go into each drawn square. map_svg averages
 * each block, classes it, and merges runs of equal class along each block row into one rectangle.
 * It then adds the frame, coordinate ticks, the legend and a note on the block size. The palettes
 * are function-local statics returned by reference. A MapLayer only points at its values and
 * palette, so both must outlive the call.
 */
#include "svg_maps.hpp"

#include <algorithm>
#include <cmath>

#include "svg_axes.hpp"
#include "text_format.hpp"

namespace vrenk::report {

namespace {

constexpr double kPlot = 380;  // the longer side of the map, in pixels
// Margins in pixels: room on the left for y labels, and below for x labels, the legend, and the
// block note.
constexpr double kLeft = 62, kTop = 10, kRightRoom = 16, kBelow = 86;

bool lat_long(const GridDefinition& grid) {
  std::string p = grid.projection;
  std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The projection name is matched case-insensitively, as a substring anywhere in the text.
  return p.find("latlong") != std::string::npos || p.find("geographic") != std::string::npos;
}

std::string coordinate_label(double value, bool degrees, bool is_x) {
  if (!degrees) return label_number(value);
  const char* hemisphere = is_x ? (value < 0 ? "W" : "E") : (value < 0 ? "S" : "N");
  // In degrees, the label shows the absolute value with a hemisphere letter, so x = -80.5 becomes
  // "80.5°W"; 0 counts as E or N.
  return label_number(std::fabs(value)) + "\u00b0" + hemisphere;
}

// Class 0 for a value at or below 0 (or unknown); above it the first class whose limit it
// does not exceed.
int class_of(double value, const std::vector<double>& breaks) {
  // The negated test also sends NaN to class 0.
  if (!(value > 0)) return 0;
  // lower_bound finds the first limit at or above the value, so a value equal to a limit falls in
  // that limit's class. With breaks {2, 5, 10}: 2 goes to class 1, 3 to class 2, and 11 runs past
  // the end to 4, which is clamped to 3.
  const auto it = std::lower_bound(breaks.begin(), breaks.end(), value);
  const auto k = static_cast<int>(it - breaks.begin()) + 1;
  return std::min(k, static_cast<int>(breaks.size()));
}

// Rounds up to two significant digits.
double round_up_2(double value) {
  // The unit is a tenth of the value's power of ten, so the value must be positive. For example,
  // 0.0347 gets a unit of 0.001, and ceil(34.7) gives 0.035; 347 gets a unit of 10 and becomes
  // 350.
  const double unit = std::pow(10.0, std::floor(std::log10(value)) - 1);
  return std::ceil(value / unit - 1e-9) * unit;
}

}  // namespace

const MapPalette& rain_palette() {
  static const MapPalette palette{
      "#f4f4f4", {"#deebf7", "#c6dbef", "#9ecae1", "#6baed6", "#4292c6", "#2171b5", "#08519c", "#08306b"}};
  return palette;
}

const MapPalette& loss_palette() {
  static const MapPalette palette{
      "#f4f4f4", {"#fee0d2", "#fcbba1", "#fc9272", "#fb6a4a", "#ef3b2c", "#cb181d", "#a50f15", "#67000d"}};
  return palette;
}

const MapPalette& count_palette() {
  static const MapPalette palette{
      "#f4f4f4", {"#efedf5", "#dadaeb", "#bcbddc", "#9e9ac8", "#807dba", "#6a51a3", "#54278f", "#3f007d"}};
  return palette;
}

std::vector<double> class_breaks(std::vector<double> values, bool whole_numbers) {
  // Drops zero, negative and NaN values before the quantiles are taken.
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !(v > 0); }), values.end());
  std::vector<double> breaks;
  // Without any positive value, the map has a single class with limit 1.
  if (values.empty()) return {1.0};
  std::sort(values.begin(), values.end());
  for (std::size_t k = 1; k <= 8; ++k) {
    // Takes the element at ceil(n·k/8) − 1. For n = 20, k = 1 picks index 2 and k = 8 picks index
    // 19, the largest value.
    const std::size_t index = std::min(values.size() - 1, (values.size() * k + 7) / 8 - 1);
    const double limit = whole_numbers ? std::ceil(values[index]) : round_up_2(values[index]);
    // Keeps only limits that rise strictly, so equal quantiles collapse and fewer than eight
    // classes can result.
    if (breaks.empty() || limit > breaks.back()) breaks.push_back(limit);
  }
  return breaks;
}

std::int32_t map_block(std::int32_t rows, std::int32_t cols) {
  const std::int32_t longest = std::max({rows, cols, 1});
  // The ceiling of longest / 160: 400 rows give blocks of 3 cells, and so 134 blocks on that side.
  // Sides of 0 or less still give 1, through the 1 in the max.
  return (longest + 159) / 160;
}

std::string map_svg(const MapLayer& layer, const GridDefinition& grid, std::int32_t rows, std::int32_t cols) {
  const std::int32_t block = map_block(rows, cols);
  const std::int32_t block_rows = (rows + block - 1) / block;
  const std::int32_t block_cols = (cols + block - 1) / block;
  const double dx = grid.xdelta > 0 ? grid.xdelta : 1.0;
  const double dy = grid.ydelta > 0 ? grid.ydelta : 1.0;
  const double extent_x = dx * cols;
  const double extent_y = dy * rows;
  // One scale serves both axes, so cells keep their shape in coordinate units, and the longer side
  // gets 380 pixels.
  const double scale = kPlot / std::max(extent_x, extent_y);  // pixels per coordinate unit
  const double plot_w = std::max(1.0, extent_x * scale);
  const double plot_h = std::max(1.0, extent_y * scale);
  // The canvas is at least 400 pixels wide so that a small grid still leaves room for the legend.
  const double width = std::max(kLeft + plot_w + kRightRoom, 400.0);
  const double height = kTop + plot_h + kBelow;
  SvgText svg(layer.id, width, height, layer.description);

  const std::vector<double>& breaks = layer.breaks;
  const auto classes_above_zero = static_cast<int>(breaks.size());
  const MapPalette& palette = *layer.palette;
  // With fewer than eight classes, spread them over the palette from light to dark.
  const auto colour = [&](int k) {
    if (k == 0) return palette.zero;
    // Class k of n takes palette index (k − 1)·7/(n − 1). With n = 3 that gives indices 0, 3 and
    // 7; a single class takes the darkest colour.
    const int index = classes_above_zero <= 1 ? 7 : (k - 1) * 7 / (classes_above_zero - 1);
    return palette.classes[static_cast<std::size_t>(index)];
  };

  // One rectangle per run of equal classes along a row of blocks.
  const std::vector<double>& values = *layer.values;
  const double cell_w = dx * block * scale;
  const double cell_h = dy * block * scale;
  std::vector<int> classes(static_cast<std::size_t>(block_cols));
  for (std::int32_t br = 0; br < block_rows; ++br) {
    for (std::int32_t bc = 0; bc < block_cols; ++bc) {
      double sum = 0;
      int count = 0;
      for (std::int32_t r = br * block; r < std::min(rows, (br + 1) * block); ++r)
        for (std::int32_t c = bc * block; c < std::min(cols, (bc + 1) * block); ++c) {
          // Assumes `values` holds rows × cols entries in row-major order.
          sum += values[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
          ++count;
        }
      // Blocks at the right and top edges average only the cells that exist there.
      classes[static_cast<std::size_t>(bc)] = class_of(count > 0 ? sum / count : 0, breaks);
    }
    // Block row 0 is drawn at the bottom of the plot, and each later row sits one block higher.
    const double y = kTop + plot_h - (br + 1) * cell_h;  // row 1 at the bottom
    for (std::int32_t start = 0; start < block_cols;) {
      std::int32_t end = start + 1;
      while (end < block_cols && classes[static_cast<std::size_t>(end)] == classes[static_cast<std::size_t>(start)])
        ++end;
      const double x = kLeft + start * cell_w;
      // Half a pixel over the neighbours drawn next (right and above), so that no seam of
      // background shows between squares at any zoom.
      const double w = std::min(end * cell_w, plot_w) - start * cell_w + (end < block_cols ? 0.5 : 0.0);
      // The half-pixel overlap upward is clamped at the plot's top edge, so nothing is drawn above
      // the frame.
      const double top = std::max(y - (br + 1 < block_rows ? 0.5 : 0.0), kTop);
      // The height runs from the raised top down to the bottom of the block row.
      const double h = y + cell_h - top;
      svg.rect(x, top, w, h,
               "fill=\"" + colour(classes[static_cast<std::size_t>(start)]) + "\" shape-rendering=\"crispEdges\"");
      // Each run of neighbouring blocks with one class becomes a single rectangle, which keeps the
      // SVG smaller.
      start = end;
    }
  }
  // The frame is drawn after the fill so that it lies on top of the squares' edges.
  svg.rect(kLeft, kTop, plot_w, plot_h, "fill=\"none\" stroke=\"#555555\"");

  // Coordinate axes: ticks on round values of the grid's own units.
  const bool degrees = lat_long(grid);
  const double x0 = grid.xorigin;
  const double y0 = grid.yorigin;
  // Aims at about four ticks per axis, at round values from the grid's origin to its far edge.
  const double tick_x = nice_step(extent_x / 4);
  for (const double v : ticks_between(x0, x0 + extent_x, tick_x)) {
    const double x = kLeft + (v - x0) * scale;
    svg.line(x, kTop + plot_h, x, kTop + plot_h + 4, "stroke=\"#333333\"");
    svg.text(x, kTop + plot_h + 16, coordinate_label(v, degrees, true), "text-anchor=\"middle\" fill=\"#333333\"");
  }
  const double tick_y = nice_step(extent_y / 4);
  for (const double v : ticks_between(y0, y0 + extent_y, tick_y)) {
    // The y axis is inverted: larger coordinates are drawn higher, starting from the plot's bottom
    // edge.
    const double y = kTop + plot_h - (v - y0) * scale;
    svg.line(kLeft - 4, y, kLeft, y, "stroke=\"#333333\"");
    svg.text(kLeft - 6, y + 4, coordinate_label(v, degrees, false), "text-anchor=\"end\" fill=\"#333333\"");
  }

  // The legend: a swatch per class with the class limits under their edges.
  const double legend_y = kTop + plot_h + 34;
  // Swatches are up to 40 pixels wide, narrowed so that nine (zero plus eight classes) fit in the
  // canvas.
  const double swatch = std::min(40.0, (width - kLeft - 20) / 9);
  svg.rect(kLeft, legend_y, swatch, 12, "fill=\"" + palette.zero + "\" stroke=\"#999999\"");
  svg.text(kLeft + swatch / 2, legend_y + 26, "0", "text-anchor=\"middle\" fill=\"#333333\" font-size=\"11\"");
  for (int k = 1; k <= classes_above_zero; ++k) {
    const double x = kLeft + swatch * k;
    svg.rect(x, legend_y, swatch, 12, "class=\"legend\" fill=\"" + colour(k) + "\"");
    // Each class's upper limit is written under the right edge of its swatch, where it meets the
    // next class; the zero swatch gets "0" under its middle.
    svg.text(x + swatch, legend_y + 26, label_number(breaks[static_cast<std::size_t>(k - 1)]),
             "text-anchor=\"middle\" fill=\"#333333\" font-size=\"11\"");
  }
  // The unit follows just after the last swatch, however many classes there are.
  svg.text(kLeft + swatch * (classes_above_zero + 1) + 8, legend_y + 11, layer.unit,
           "fill=\"#333333\" font-size=\"11\"");
  // The note appears only when squares merge several cells.
  if (block > 1)
    svg.text(kLeft, legend_y + 44,
             "each square: mean of " + std::to_string(block) + " x " + std::to_string(block) + " cells",
             "fill=\"#555555\" font-size=\"11\"");
  return svg.finish();
}

}  // namespace vrenk::report
