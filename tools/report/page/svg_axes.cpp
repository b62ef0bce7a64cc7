/*
 * Supplies the pieces every chart and map here builds on: round axis steps and their tick values,
 * number text for labels, an estimate of label width, and SvgText, which collects one <svg>
 * element as a string. An SvgText is built with its opening tag and title. Elements are then
 * appended in drawing order, so later ones paint over earlier ones, and finish() closes the tag
 * and returns the text. SvgText's own drawing methods pass every coordinate through px, so
 * attributes carry at most two decimals.
 */
#include "page/svg_axes.hpp"

#include <cmath>
#include <cstdio>

#include "figures/text_format.hpp"

namespace vrenk::report {

// Tries 1, 2, 2.5, 5 and 10 times the power of ten at or below raw. For 37 that power is 10, and
// 10, 20 and 25 fall short, so the result is 50. The 1e-12 tolerance keeps a raw of 20 plus
// rounding noise at 20 rather than 25. A raw that is not positive or not finite gives 1.
double nice_step(double raw) {
  if (!(raw > 0) || !std::isfinite(raw)) return 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 2.5, 5.0, 10.0})
    if (m * power >= raw * (1 - 1e-12)) return m * power;
  return 10.0 * power;
}

std::vector<double> ticks_between(double low, double high, double step) {
  std::vector<double> ticks;
  if (!(step > 0) || !(high >= low)) return ticks;
  // k starts at the first multiple at or above low, with a small tolerance on both ends against
  // floating noise. For example, low 0, high 12 and step 5 give 0, 5 and 10. At most 100 ticks are
  // made.
  for (double k = std::ceil(low / step - 1e-9); k * step <= high + step * 1e-9 && ticks.size() < 100; k += 1)
    ticks.push_back(k * step);
  return ticks;
}

std::string label_number(double value) {
  char text[64];
  // A near-zero result of summed steps prints as 0 rather than as a tiny exponent; %.6g drops
  // trailing zeros.
  std::snprintf(text, sizeof text, "%.6g", std::fabs(value) < 1e-12 ? 0.0 : value);
  return text;
}

// Sums an em estimate per kind of character and scales it by the font size. For "10 mm" at 12 the
// digits give 0.64 each, the space 0.33 and each m 1.0, so 3.61 ems make 43.32 px.
double text_width(const std::string& text, double font_size) {
  double ems = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      // One character of several bytes (a degree sign, a dash): counted once, as wide as
      // a capital.
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
      ems += 0.8;
    } else if (c == ' ' || c == '.' || c == ',' || c == ':' || c == ';' || c == '\'' || c == '|' || c == '!' ||
               c == 'i' || c == 'j' || c == 'l') {
      ems += 0.33;
    } else if (c == 'f' || c == 't' || c == 'r' || c == '(' || c == ')' || c == '/' || c == '-' || c == '[' ||
               c == ']') {
      ems += 0.42;
    } else if (c == 'm' || c == 'w' || c == 'M' || c == 'W' || c == '%') {
      ems += 1.0;
    } else if (c >= 'A' && c <= 'Z') {
      ems += 0.78;
    } else {
      ems += 0.64;  // digits and the other small letters
    }
  }
  return ems * font_size;
}

std::string px(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string out(text);
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  if (out == "-0") out = "0";
  return out;
}

// The viewBox matches width and height, so one user unit is one pixel. The font size of 12 matches
// text_width's default.
SvgText::SvgText(const std::string& id, double width, double height, const std::string& description) {
  text_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"" + escaped(id) + "\" width=\"" + px(width) + "\" height=\"" +
          px(height) + "\" viewBox=\"0 0 " + px(width) + " " + px(height) +
          "\" role=\"img\" font-size=\"12\">\n<title>" + escaped(description) + "</title>\n";
}

void SvgText::text(double x, double y, const std::string& content, const std::string& attributes) {
  text_ += "<text x=\"" + px(x) + "\" y=\"" + px(y) + "\"" + (attributes.empty() ? "" : " " + attributes) + ">" +
           escaped(content) + "</text>\n";
}

void SvgText::line(double x1, double y1, double x2, double y2, const std::string& attributes) {
  text_ += "<line x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" + px(y2) + "\" " +
           attributes + "/>\n";
}

void SvgText::rect(double x, double y, double width, double height, const std::string& attributes) {
  text_ += "<rect x=\"" + px(x) + "\" y=\"" + px(y) + "\" width=\"" + px(width) + "\" height=\"" + px(height) + "\" " +
           attributes + "/>\n";
}

std::string SvgText::finish() {
  text_ += "</svg>\n";
  // Moves the text out, so this is the last call on the object.
  return std::move(text_);
}

}  // namespace vrenk::report
