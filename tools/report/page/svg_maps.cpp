#include "page/svg_maps.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "figures/text_format.hpp"
#include "page/svg_axes.hpp"

namespace vrenk::report {

namespace {

constexpr double kPlot = 380;  // the longer side of the map, in pixels
constexpr double kLeft = 62, kTop = 10, kRightRoom = 16;

bool lat_long(const GridDefinition& grid) {
  std::string p = grid.projection;
  std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return p.find("latlong") != std::string::npos || p.find("geographic") != std::string::npos;
}

std::string coordinate_label(double value, bool degrees, bool is_x) {
  if (!degrees) return label_number(value);
  const char* hemisphere = is_x ? (value < 0 ? "W" : "E") : (value < 0 ? "S" : "N");
  return label_number(std::fabs(value)) + "\u00b0" + hemisphere;
}

// Class 0 for a value at or below 0 (or unknown); above it the first class whose limit it
// does not exceed.
int class_of(double value, const std::vector<double>& breaks) {
  if (!(value > 0)) return 0;
  const auto it = std::lower_bound(breaks.begin(), breaks.end(), value);
  const auto k = static_cast<int>(it - breaks.begin()) + 1;
  return std::min(k, static_cast<int>(breaks.size()));
}

// How a map is drawn: the value of a block of cells, its class, the class colours and
// the legend.
struct MapStyle {
  std::function<double(std::int32_t r0, std::int32_t r1, std::int32_t c0, std::int32_t c1)> block_value;
  std::function<int(double)> class_of;
  std::vector<std::string> colours;                        // per class
  std::size_t legend_classes = 0;                          // the first classes shown as the scale (0: all)
  std::vector<std::string> edge_labels;                    // under the right edge of each class's swatch ("": none)
  std::string first_label;                                 // under the left edge of the first swatch
  std::vector<std::pair<std::string, std::string>> extra;  // swatches apart: colour and label beside it
  std::string unit;
  std::string how;
};

std::string draw_map(const std::string& id, const std::string& description, const MapStyle& style,
                     const GridDefinition& grid, std::int32_t rows, std::int32_t cols) {
  const std::int32_t block = map_block(rows, cols);
  const std::int32_t block_rows = (rows + block - 1) / block;
  const std::int32_t block_cols = (cols + block - 1) / block;
  const double dx = grid.xdelta > 0 ? grid.xdelta : 1.0;
  const double dy = grid.ydelta > 0 ? grid.ydelta : 1.0;
  const double extent_x = dx * cols;
  const double extent_y = dy * rows;
  const double scale = kPlot / std::max(extent_x, extent_y);  // pixels per coordinate unit
  const double plot_w = std::max(1.0, extent_x * scale);
  const double plot_h = std::max(1.0, extent_y * scale);
  const bool degrees = lat_long(grid);
  const double x0 = grid.xorigin;
  const double y0 = grid.yorigin;
  const double tick_x = nice_step(extent_x / 4);
  const std::vector<double> x_ticks = ticks_between(x0, x0 + extent_x, tick_x);
  // Room on the right for the half of the last coordinate label that stands past the plot.
  double right_room = kRightRoom;
  for (const double v : x_ticks)
    right_room =
        std::max(right_room, (v - x0) * scale + text_width(coordinate_label(v, degrees, true)) / 2 + 4 - plot_w);
  const double width = std::max(kLeft + plot_w + right_room, 440.0);

  // The legend below the map: the scale's swatches with their limits under them and the
  // unit beside them; on a line of their own the colours apart from the scale; then how
  // the classes were made, and the size of a square.
  const double legend_y = kTop + plot_h + 34;
  const std::size_t swatches = style.legend_classes > 0 ? style.legend_classes : style.colours.size();
  const double unit_width = text_width(style.unit, 11);
  const double swatch = std::min(40.0, (width - kLeft - 16 - unit_width) / static_cast<double>(swatches) - 0.01);
  double next_line = legend_y + 44;
  const double extra_line = next_line;
  if (!style.extra.empty()) next_line += 18;
  const double how_line = next_line;
  const bool block_line_needed = block > 1;
  const double height = how_line + (block_line_needed ? 14.0 : 0.0) + 10;
  SvgText svg(id, width, height, description);

  // One rectangle per run of equal classes along a row of blocks.
  const double cell_w = dx * block * scale;
  const double cell_h = dy * block * scale;
  std::vector<int> classes(static_cast<std::size_t>(block_cols));
  for (std::int32_t br = 0; br < block_rows; ++br) {
    for (std::int32_t bc = 0; bc < block_cols; ++bc)
      classes[static_cast<std::size_t>(bc)] = style.class_of(style.block_value(
          br * block, std::min(rows, (br + 1) * block), bc * block, std::min(cols, (bc + 1) * block)));
    const double y = kTop + plot_h - (br + 1) * cell_h;  // row 1 at the bottom
    for (std::int32_t start = 0; start < block_cols;) {
      std::int32_t end = start + 1;
      while (end < block_cols && classes[static_cast<std::size_t>(end)] == classes[static_cast<std::size_t>(start)])
        ++end;
      const double x = kLeft + start * cell_w;
      // Half a pixel over the neighbours drawn next (right and above), so that no seam of
      // background shows between squares at any zoom.
      const double w = std::min(end * cell_w, plot_w) - start * cell_w + (end < block_cols ? 0.5 : 0.0);
      const double top = std::max(y - (br + 1 < block_rows ? 0.5 : 0.0), kTop);
      const double h = y + cell_h - top;
      svg.rect(x, top, w, h,
               "fill=\"" + style.colours[static_cast<std::size_t>(classes[static_cast<std::size_t>(start)])] +
                   "\" shape-rendering=\"crispEdges\"");
      start = end;
    }
  }
  svg.rect(kLeft, kTop, plot_w, plot_h, "fill=\"none\" stroke=\"#555555\"");

  // Coordinate axes: ticks on round values of the grid's own units. On the short side of
  // a long narrow grid the ticks crowd: a label that would touch the one before it is left
  // out, its tick stays.
  double free_from = -1e300;
  for (const double v : x_ticks) {
    const double x = kLeft + (v - x0) * scale;
    svg.line(x, kTop + plot_h, x, kTop + plot_h + 4, "stroke=\"#333333\"");
    const std::string label = coordinate_label(v, degrees, true);
    const double half = text_width(label) / 2;
    if (x - half < free_from) continue;
    svg.text(x, kTop + plot_h + 16, label, "text-anchor=\"middle\" fill=\"#333333\"");
    free_from = x + half + 6;
  }
  const double tick_y = nice_step(extent_y / 4);
  free_from = 1e300;
  for (const double v : ticks_between(y0, y0 + extent_y, tick_y)) {
    const double y = kTop + plot_h - (v - y0) * scale;
    svg.line(kLeft - 4, y, kLeft, y, "stroke=\"#333333\"");
    if (y + 6 > free_from) continue;
    svg.text(kLeft - 6, y + 4, coordinate_label(v, degrees, false), "text-anchor=\"end\" fill=\"#333333\"");
    free_from = y - 10;
  }

  if (!style.first_label.empty())
    svg.text(kLeft, legend_y + 26, style.first_label, "text-anchor=\"middle\" fill=\"#333333\" font-size=\"11\"");
  for (std::size_t k = 0; k < swatches; ++k) {
    const double x = kLeft + swatch * static_cast<double>(k);
    svg.rect(x, legend_y, swatch, 12,
             (k == 0 ? std::string() : std::string("class=\"legend\" ")) + "fill=\"" + style.colours[k] +
                 "\" stroke=\"#999999\" stroke-width=\"0.5\"");
    if (k < style.edge_labels.size() && !style.edge_labels[k].empty())
      svg.text(x + swatch, legend_y + 26, style.edge_labels[k],
               "text-anchor=\"middle\" fill=\"#333333\" font-size=\"11\"");
  }
  svg.text(kLeft + swatch * static_cast<double>(swatches) + 8, legend_y + 11, style.unit,
           "fill=\"#333333\" font-size=\"11\"");
  double x = kLeft;
  for (const auto& [colour, label] : style.extra) {
    svg.rect(x, extra_line - 10, 12, 12, "fill=\"" + colour + "\" stroke=\"#999999\" stroke-width=\"0.5\"");
    svg.text(x + 16, extra_line, label, "fill=\"#333333\" font-size=\"11\"");
    x += 16 + text_width(label, 11) + 16;
  }
  svg.text(kLeft, how_line, "classes: " + style.how, "fill=\"#555555\" font-size=\"11\"");
  if (block_line_needed)
    svg.text(kLeft, how_line + 14, "each square: " + std::to_string(block) + " x " + std::to_string(block) + " cells",
             "fill=\"#555555\" font-size=\"11\"");
  return svg.finish();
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

double round_up_nice(double value) {
  if (!(value > 0) || !std::isfinite(value)) return 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (const double m : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
    if (m * power >= value * (1 - 1e-9)) return m * power;
  return 10.0 * power;
}

ClassBreaks class_breaks(std::vector<double> values, bool whole_numbers, const std::string& unit) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !(v > 0) || !std::isfinite(v); }),
               values.end());
  if (values.empty()) return {{1.0}, "none: no cell above 0"};
  std::sort(values.begin(), values.end());
  const double largest = values.back();
  // Equal steps from 0 on a round step, at most eight classes.
  double step = whole_numbers ? std::max(1.0, std::ceil(largest / 8)) : nice_step(largest / 8);
  if (whole_numbers) step = std::max(1.0, round_up_nice(step));
  std::vector<double> equal;
  for (double limit = step; equal.empty() || equal.back() < largest; limit += step) equal.push_back(limit);
  // They serve when no class holds more than half the cells.
  std::size_t fullest = 0;
  for (std::size_t k = 0, from = 0; k < equal.size(); ++k) {
    const auto to = static_cast<std::size_t>(std::upper_bound(values.begin(), values.end(), equal[k] * (1 + 1e-12)) -
                                             values.begin());
    fullest = std::max(fullest, to - from);
    from = to;
  }
  if (2 * fullest <= values.size()) return {equal, "equal steps of " + label_number(step) + " " + unit};
  std::vector<double> quantiles;
  for (std::size_t k = 1; k <= 8; ++k) {
    const std::size_t index = std::min(values.size() - 1, (values.size() * k + 7) / 8 - 1);
    const double limit = whole_numbers ? round_up_nice(std::ceil(values[index])) : round_up_nice(values[index]);
    if (quantiles.empty() || limit > quantiles.back()) quantiles.push_back(limit);
  }
  return {quantiles, "quantiles (eighths of the cells above 0), rounded up"};
}

std::int32_t map_block(std::int32_t rows, std::int32_t cols) {
  const std::int32_t longest = std::max({rows, cols, 1});
  return (longest + 159) / 160;
}

std::string map_svg(const MapLayer& layer, const GridDefinition& grid, std::int32_t rows, std::int32_t cols) {
  const std::vector<double>& breaks = layer.breaks.limits;
  const auto classes_above_zero = static_cast<int>(breaks.size());
  const MapPalette& palette = *layer.palette;
  MapStyle style;
  const std::vector<double>& values = *layer.values;
  style.block_value = [&](std::int32_t r0, std::int32_t r1, std::int32_t c0, std::int32_t c1) {
    double sum = 0;
    int count = 0;
    for (std::int32_t r = r0; r < r1; ++r)
      for (std::int32_t c = c0; c < c1; ++c) {
        sum += values[static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c)];
        ++count;
      }
    return count > 0 ? sum / count : 0;
  };
  style.class_of = [&](double value) { return class_of(value, breaks); };
  // With fewer than eight classes, spread them over the palette from light to dark.
  style.colours.push_back(palette.zero);
  for (int k = 1; k <= classes_above_zero; ++k) {
    const int index = classes_above_zero <= 1 ? 7 : (k - 1) * 7 / (classes_above_zero - 1);
    style.colours.push_back(palette.classes[static_cast<std::size_t>(index)]);
  }
  style.edge_labels.push_back("0");
  for (const double limit : breaks) style.edge_labels.push_back(label_number(limit));
  style.unit = layer.unit;
  style.how = layer.breaks.how;
  return draw_map(layer.id, layer.description, style, grid, rows, cols);
}

std::string bias_map_svg(const std::string& id, const std::string& description, const std::vector<double>& daily,
                         const std::vector<double>& hourly, const GridDefinition& grid, std::int32_t rows,
                         std::int32_t cols) {
  static const std::vector<double> kLimits = {0.25, 0.5, 2.0 / 3.0, 0.8, 1.25, 1.5, 2.0, 4.0};
  static const std::vector<std::string> kColours = {"#8c510a", "#bf812d", "#dfc27d", "#f6e8c3", "#f5f5f5",
                                                    "#c7eae5", "#80cdc1", "#35978f", "#01665e"};
  const double inf = std::numeric_limits<double>::infinity();
  MapStyle style;
  // A block's ratio is of its sums: gauge rain and hourly rain of its cells.
  style.block_value = [&](std::int32_t r0, std::int32_t r1, std::int32_t c0, std::int32_t c1) {
    double g = 0, h = 0;
    for (std::int32_t r = r0; r < r1; ++r)
      for (std::int32_t c = c0; c < c1; ++c) {
        const std::size_t i =
            static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c);
        if (daily[i] > 0) g += daily[i];
        if (hourly[i] > 0) h += hourly[i];
      }
    if (h > 0) return g / h;
    return g > 0 ? inf : std::numeric_limits<double>::quiet_NaN();
  };
  style.class_of = [&](double ratio) {
    if (std::isnan(ratio)) return 10;
    if (std::isinf(ratio)) return 9;
    return static_cast<int>(std::upper_bound(kLimits.begin(), kLimits.end(), ratio) - kLimits.begin());
  };
  style.colours = kColours;
  style.colours.push_back("#003c30");  // gauge rain only
  style.colours.push_back("#d9d9d9");  // no rain at all
  for (const char* label : {"1/4", "1/2", "2/3", "0.8", "1.25", "1.5", "2", "4", ""})
    style.edge_labels.push_back(label);
  // The two last colours are shown apart, not as classes of the scale.
  style.legend_classes = kColours.size();
  style.extra = {{"#003c30", "gauge only"}, {"#d9d9d9", "no rain"}};
  style.unit = "gauge / hourly";
  style.how = "log-spaced about 1 (0.8 and 1.25 equally far)";
  return draw_map(id, description, style, grid, rows, cols);
}

}  // namespace vrenk::report
