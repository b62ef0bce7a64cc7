#pragma once
// What the charts and maps share: round axis steps and the text of an SVG element.
#include <string>
#include <vector>

namespace vrenk::report {

/// The smallest of 1, 2, 2.5 and 5 times a power of ten that is at least `raw` (> 0).
double nice_step(double raw);
/// The multiples of `step` from `low` to `high` (both ends included when on a multiple).
std::vector<double> ticks_between(double low, double high, double step);
/// A number for a label: without trailing zeros ("2.5", "10", "0.25").
std::string label_number(double value);

/// The width in pixels a label takes at `font_size`, from the advance widths of DejaVu
/// Sans (the pages' first font; Liberation Sans and Arial are narrower), rounded up per
/// kind of character: what a layout needs to keep every label inside its picture.
double text_width(const std::string& text, double font_size = 12);

/// Builds the text of one <svg> element.
class SvgText {
 public:
  SvgText(const std::string& id, double width, double height, const std::string& description);
  void add(const std::string& element) {
    text_ += element;
    text_ += '\n';
  }
  void text(double x, double y, const std::string& content, const std::string& attributes = {});
  void line(double x1, double y1, double x2, double y2, const std::string& attributes);
  void rect(double x, double y, double width, double height, const std::string& attributes);
  std::string finish();

 private:
  std::string text_;
};

/// A coordinate for SVG attributes: at most two decimals.
std::string px(double value);

}  // namespace vrenk::report
