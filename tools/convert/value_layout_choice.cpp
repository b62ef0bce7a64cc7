#include "value_layout_choice.hpp"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vrenk::convert {

struct FixedLayout {
  int width;
  int decimals;
  r2c::Layout layout() const { return r2c::Layout::fixed(width, decimals); }
};

namespace {

// The fixed-point layouts worth writing precipitation with, by decimals, then width: the
// suite's fields of up to 9 columns.
constexpr FixedLayout layouts[] = {{6, 2}, {8, 2}, {8, 3}, {7, 4}, {8, 5}, {9, 6}};
// Where none holds every value: exponent notation with 6 digits, which holds any.
constexpr r2c::Layout exponent_layout = r2c::Layout::exponent(12, 6);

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

#if defined(__SSE2__)
// Whether every value is exact with `decimals` decimals (as exact_with tells), four at a
// time; `largest` and `smallest` take in the values. False also for a value too large
// for the rounding used here (beyond 2^51 once scaled), which exact_with decides.
bool all_exact(const float* values, std::size_t count, int decimals, float& largest, float& smallest) {
  const __m128d scale = _mm_set1_pd(power_of_ten(decimals));
  // Adding and taking away 1.5 * 2^52 rounds to an integer, to even as nearbyint does.
  const __m128d magic = _mm_set1_pd(6755399441055744.0);
  const __m128d limit = _mm_set1_pd(2251799813685248.0);  // 2^51
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  __m128 high = _mm_set1_ps(largest), low = _mm_set1_ps(smallest);
  __m128 inexact = _mm_setzero_ps();
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128 v = _mm_loadu_ps(values + i);
    // Zero, most of a precipitation field, changes nothing.
    if (_mm_movemask_ps(_mm_cmpneq_ps(v, _mm_setzero_ps())) == 0) continue;
    high = _mm_max_ps(v, high);  // v > high ? v : high, lane by lane
    low = _mm_min_ps(v, low);
    __m128d back[2];
    __m128d too_large = _mm_setzero_pd();
    for (int half = 0; half < 2; ++half) {
      const __m128d scaled = _mm_mul_pd(_mm_cvtps_pd(half == 0 ? v : _mm_movehl_ps(v, v)), scale);
      too_large = _mm_or_pd(too_large, _mm_cmpnlt_pd(_mm_and_pd(scaled, magnitude), limit));
      back[half] = _mm_div_pd(_mm_sub_pd(_mm_add_pd(scaled, magic), magic), scale);
    }
    const __m128 rounded = _mm_movelh_ps(_mm_cvtpd_ps(back[0]), _mm_cvtpd_ps(back[1]));
    inexact = _mm_or_ps(inexact, _mm_or_ps(_mm_cmpneq_ps(rounded, v), _mm_castpd_ps(too_large)));
  }
  float lanes[4];
  _mm_storeu_ps(lanes, high);
  for (const float lane : lanes) largest = lane > largest ? lane : largest;
  _mm_storeu_ps(lanes, low);
  for (const float lane : lanes) smallest = lane < smallest ? lane : smallest;
  bool exact = _mm_movemask_ps(inexact) == 0;
  for (; i < count && exact; ++i) {
    largest = values[i] > largest ? values[i] : largest;
    smallest = values[i] < smallest ? values[i] : smallest;
    exact = exact_with(values[i], decimals);
  }
  return exact;
}
#endif

}  // namespace

void ValueLayoutChoice::add(float value) {
  if (value > largest_) largest_ = value;
  if (value < smallest_) smallest_ = value;
  while (decimals_needed_ <= 6 && !exact_with(value, decimals_needed_)) ++decimals_needed_;
}

void ValueLayoutChoice::add(const float* values, std::size_t count) {
#if defined(__SSE2__)
  // Most frames need no more decimals than the frames before them: then the decimals stay
  // and only the extremes move.
  float largest = largest_, smallest = smallest_;
  if (decimals_needed_ <= 6 && all_exact(values, count, decimals_needed_, largest, smallest)) {
    largest_ = largest;
    smallest_ = smallest;
    return;
  }
#endif
  for (std::size_t i = 0; i < count; ++i)
    if (values[i] != 0.0f) add(values[i]);  // zero, most values, is exact in every layout
}

const FixedLayout* ValueLayoutChoice::fixed_layout() const {
  const auto holds = [&](const FixedLayout& layout) { return fits(largest_, layout) && fits(smallest_, layout); };
  for (const FixedLayout& layout : layouts)
    if (layout.decimals >= decimals_needed_ && holds(layout)) return &layout;
  for (auto it = std::rbegin(layouts); it != std::rend(layouts); ++it)
    if (holds(*it)) return &*it;
  return nullptr;
}

r2c::Layout ValueLayoutChoice::layout() const {
  const FixedLayout* fixed = fixed_layout();
  return fixed != nullptr ? fixed->layout() : exponent_layout;
}

bool ValueLayoutChoice::exact() const {
  const FixedLayout* fixed = fixed_layout();
  return fixed != nullptr && fixed->decimals >= decimals_needed_;
}

std::string ValueLayoutChoice::describe() const {
  if (const FixedLayout* fixed = fixed_layout())
    return std::to_string(fixed->decimals) + " decimals in " + std::to_string(fixed->width) + " columns" +
           (exact() ? "" : " (rounded)");
  return "exponent notation (rounded)";
}

}  // namespace vrenk::convert
