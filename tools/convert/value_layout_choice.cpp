#include "value_layout_choice.hpp"

#include <cmath>

namespace vrenk::convert {

namespace {

struct FixedLayout {
  std::int32_t format_no;
  int width;
  int decimals;
};

// The writer's fixed-point layouts worth writing precipitation with, by decimals, then width.
constexpr FixedLayout layouts[] = {{9, 6, 2}, {12, 8, 2}, {11, 8, 3}, {4, 7, 4}, {5, 8, 5}, {6, 9, 6}};
constexpr int exponent_format = 7;

double power_of_ten(int decimals) {
  static constexpr double powers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
  return powers[decimals];
}

// Whether the value written with `decimals` decimals reads back as the same 32-bit real.
bool exact_with(float value, int decimals) {
  const double scale = power_of_ten(decimals);
  const double rounded = std::nearbyint(static_cast<double>(value) * scale) / scale;
  return static_cast<float>(rounded) == value;
}

// Whether the value written as printf("%W.Df") takes at most W characters.
bool fits(float value, const FixedLayout& layout) {
  const double scaled = std::nearbyint(std::fabs(static_cast<double>(value)) * power_of_ten(layout.decimals));
  const double whole = std::floor(scaled / power_of_ten(layout.decimals));
  int digits = 1;
  for (double limit = 10; whole >= limit && digits < 40; limit *= 10) ++digits;
  const int length = (std::signbit(value) ? 1 : 0) + digits + 1 + layout.decimals;
  return length <= layout.width;
}

}  // namespace

void ValueLayoutChoice::add(float value) {
  if (value > largest_) largest_ = value;
  if (value < smallest_) smallest_ = value;
  while (decimals_needed_ <= 6 && !exact_with(value, decimals_needed_)) ++decimals_needed_;
}

std::int32_t ValueLayoutChoice::format_no() const {
  const auto holds = [&](const FixedLayout& layout) { return fits(largest_, layout) && fits(smallest_, layout); };
  for (const FixedLayout& layout : layouts)
    if (layout.decimals >= decimals_needed_ && holds(layout)) return layout.format_no;
  for (auto it = std::rbegin(layouts); it != std::rend(layouts); ++it)
    if (holds(*it)) return it->format_no;
  return exponent_format;
}

bool ValueLayoutChoice::exact() const {
  const std::int32_t chosen = format_no();
  for (const FixedLayout& layout : layouts)
    if (layout.format_no == chosen) return layout.decimals >= decimals_needed_;
  return false;
}

std::string ValueLayoutChoice::describe() const {
  const std::int32_t chosen = format_no();
  for (const FixedLayout& layout : layouts)
    if (layout.format_no == chosen)
      return std::to_string(layout.decimals) + " decimals in " + std::to_string(layout.width) + " columns" +
             (exact() ? "" : " (rounded)");
  return "exponent notation (rounded)";
}

}  // namespace vrenk::convert
