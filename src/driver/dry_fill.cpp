#include "driver/dry_fill.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace vrenk {

namespace {

// A radius: digits with at most one decimal point inside them ("3", "1.5"; not "+3",
// ".5", "3." or "1e1"), so that what the header names is what was typed.
bool parse_radius(std::string_view text, double& radius) {
  const std::size_t point = text.find('.');
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (point == std::string_view::npos ? !digits(text)
                                      : !digits(text.substr(0, point)) || !digits(text.substr(point + 1)))
    return false;
  // Long runs of digits cannot be a radius from 1 to 50 anyway: refuse rather than round.
  if (text.size() > 12) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), radius);
  return result.ec == std::errc{} && result.ptr == text.data() + text.size();
}

// Reals in vector registers of four lanes, and their bits. The compiler does not reorder
// the additions of a plain loop over reals, so that one chain of additions waits on each;
// in lanes, four run at once.
using Reals = float __attribute__((vector_size(16)));
using Bits = std::uint32_t __attribute__((vector_size(16)));
constexpr std::size_t lanes = sizeof(Reals) / sizeof(float);

double lane_sum(Reals a, Reals b) {
  double sum = 0;
  for (std::size_t l = 0; l < lanes; ++l) sum += static_cast<double>(a[l]) + static_cast<double>(b[l]);
  return sum;
}

// The sum of the values whose mask has all bits set (a bitwise and: a value outside the
// mask may be a NaN).
double masked_sum(const float* values, const std::uint32_t* mask, std::size_t count) {
  Reals first{};
  Reals second{};
  std::size_t i = 0;
  for (; i + 2 * lanes <= count; i += 2 * lanes) {
    Bits bits_first, bits_second, keep_first, keep_second;
    std::memcpy(&bits_first, values + i, sizeof bits_first);
    std::memcpy(&bits_second, values + i + lanes, sizeof bits_second);
    std::memcpy(&keep_first, mask + i, sizeof keep_first);
    std::memcpy(&keep_second, mask + i + lanes, sizeof keep_second);
    // Between vectors of one size, a cast keeps the bits.
    first += (Reals)(bits_first & keep_first);
    second += (Reals)(bits_second & keep_second);
  }
  double sum = lane_sum(first, second);
  for (; i < count; ++i)
    if (mask[i] != 0) sum += static_cast<double>(values[i]);
  return sum;
}

}  // namespace

std::string FillMethod::text() const {
  switch (kind) {
    case Kind::none:
      return "none";
    case Kind::uniform:
      return "uniform";
    case Kind::neighbours: {
      char digits[32];
      const auto result = std::to_chars(digits, digits + sizeof digits, radius);
      return "neighbours:" + std::string(digits, result.ptr);
    }
  }
  return "none";
}

FillMethod parse_fill_method(std::string_view text) {
  FillMethod method;
  if (text == "none") return method;
  if (text == "uniform") {
    method.kind = FillMethod::Kind::uniform;
    return method;
  }
  constexpr std::string_view neighbours = "neighbours";
  if (text.substr(0, neighbours.size()) != neighbours ||
      (text.size() > neighbours.size() && text[neighbours.size()] != ':'))
    throw FillMethodError("unknown --fill-dry method \"" + std::string(text) +
                          "\": expected none, uniform, neighbours or neighbours:R");
  method.kind = FillMethod::Kind::neighbours;
  if (text.size() == neighbours.size()) return method;
  const std::string_view radius = text.substr(neighbours.size() + 1);
  if (!parse_radius(radius, method.radius) || method.radius < FillMethod::min_radius ||
      method.radius > FillMethod::max_radius)
    throw FillMethodError("--fill-dry=" + std::string(text) +
                          ": R must be a number of cells from 1 to 50, written with digits (3, 1.5)");
  return method;
}

FillCounts& FillCounts::operator+=(const FillCounts& other) {
  by_neighbours += other.by_neighbours;
  by_grid_mean += other.by_grid_mean;
  by_uniform += other.by_uniform;
  invalid += other.invalid;
  no_frame += other.no_frame;
  filled_mm += other.filled_mm;
  daily_mm += other.daily_mm;
  return *this;
}

void DryFill::allocate(std::int32_t rows, std::int32_t cols) {
  rows_ = std::max(rows, 0);
  cols_ = std::max(cols, 0);
  reach_ = 0;
  window_.clear();
  negative_.clear();
  negative_today_ = false;
  wet_.clear();
  wet_counts_.clear();
  dry_.clear();
  by_neighbours_.clear();
  neighbour_sums_.clear();
  by_grid_.clear();
  if (!enabled()) return;
  const std::size_t cells = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_);
  if (cells > std::numeric_limits<std::uint32_t>::max() / 2) throw std::bad_alloc();
  negative_.assign(cells, 0);
  wet_.assign(cells, 0);
  dry_.reserve(cells);
  if (method_.kind != FillMethod::Kind::neighbours) return;
  by_neighbours_.reserve(cells);
  neighbour_sums_.reserve(cells);
  by_grid_.reserve(cells);
  wet_counts_.assign((static_cast<std::size_t>(rows_) + 1) * (static_cast<std::size_t>(cols_) + 1), 0);
  // The offsets within the radius, no farther than the grid reaches.
  reach_ = static_cast<std::int32_t>(std::min(std::floor(method_.radius), static_cast<double>(std::max(rows_, cols_))));
  const double limit = method_.radius * method_.radius;
  for (std::int32_t drow = -reach_; drow <= reach_; ++drow)
    for (std::int32_t dcol = -reach_; dcol <= reach_; ++dcol) {
      const double d2 = static_cast<double>(drow) * drow + static_cast<double>(dcol) * dcol;
      if (d2 == 0 || d2 > limit) continue;
      window_.push_back({drow, dcol, static_cast<std::ptrdiff_t>(drow) * cols_ + dcol, static_cast<float>(1.0 / d2)});
    }
}

void DryFill::start_day() {
  if (negative_today_) std::fill(negative_.begin(), negative_.end(), 0u);
  negative_today_ = false;
}

void DryFill::add_frame(std::int32_t hour, const float* frame, float* hourly_sum) {
  const std::size_t cells = negative_.size();
  if (!enabled()) {
    for (std::size_t i = 0; i < cells; ++i) hourly_sum[i] += frame[i];
    return;
  }
  // The frame is read once: the sums, its total and whether a value is below 0.
  Reals first{};
  Reals second{};
  Bits below{};
  const Reals zero{};
  std::size_t i = 0;
  for (; i + 2 * lanes <= cells; i += 2 * lanes) {
    Reals a, b, sum_a, sum_b;
    std::memcpy(&a, frame + i, sizeof a);
    std::memcpy(&b, frame + i + lanes, sizeof b);
    std::memcpy(&sum_a, hourly_sum + i, sizeof sum_a);
    std::memcpy(&sum_b, hourly_sum + i + lanes, sizeof sum_b);
    sum_a += a;
    sum_b += b;
    std::memcpy(hourly_sum + i, &sum_a, sizeof sum_a);
    std::memcpy(hourly_sum + i + lanes, &sum_b, sizeof sum_b);
    first += a;
    second += b;
    // A comparison of vectors gives all bits set in the lanes where it holds.
    below |= (Bits)(a < zero) | (Bits)(b < zero);
  }
  double total = lane_sum(first, second);
  bool negative = false;
  for (std::size_t l = 0; l < lanes; ++l) negative = negative || below[l] != 0;
  for (; i < cells; ++i) {
    hourly_sum[i] += frame[i];
    total += static_cast<double>(frame[i]);
    negative = negative || frame[i] < 0.0f;
  }
  frame_total_[static_cast<std::size_t>(hour)] = total;
  // Most frames hold no value below 0; the cells of one that does are marked.
  if (!negative) return;
  std::uint32_t* marks = negative_.data();
  for (std::size_t k = 0; k < cells; ++k) marks[k] |= frame[k] < 0.0f ? ~0u : 0u;
  negative_today_ = true;
}

std::size_t DryFill::sort_cells(const FillDay& day, FillCounts& counts) {
  const std::size_t cells = wet_.size();
  const std::uint32_t* negative = negative_.data();
  std::uint32_t* wet = wet_.data();
  // Four cells at a time: the masks of the wet cells, of those all 0, of the dry ones (all
  // 0 with a daily value above 0), and counts in lanes.
  const Reals zero{};
  Reals most;
  for (std::size_t l = 0; l < lanes; ++l) most[l] = std::numeric_limits<float>::max();
  Bits neither{}, invalid{};
  Reals daily_sum{};
  std::size_t i = 0;
  dry_.clear();
  for (; i + lanes <= cells; i += lanes) {
    Reals sum, daily;
    Bits clean;
    std::memcpy(&sum, day.hourly_sum + i, sizeof sum);
    std::memcpy(&daily, day.daily + i, sizeof daily);
    std::memcpy(&clean, negative + i, sizeof clean);
    clean = ~clean;
    const Bits is_wet = (Bits)(sum > zero) & (Bits)(sum <= most) & clean;
    const Bits is_zero = (Bits)(sum == zero) & clean;
    const Bits rained = (Bits)(daily > zero);
    std::memcpy(wet + i, &is_wet, sizeof is_wet);
    neither += ~is_wet & ~is_zero & 1u;
    invalid += rained & ~(Bits)(sum > zero) & ~is_zero & 1u;
    daily_sum += (Reals)((Bits)daily & rained);
    const Bits dry = rained & is_zero;
    std::uint32_t any_dry = 0;
    for (std::size_t l = 0; l < lanes; ++l) any_dry |= dry[l];
    if (any_dry != 0)
      for (std::size_t l = 0; l < lanes; ++l)
        if (dry[l] != 0) dry_.push_back(static_cast<std::uint32_t>(i + l));
  }
  std::size_t count_neither = 0;
  double daily_total = 0;
  for (std::size_t l = 0; l < lanes; ++l) {
    count_neither += neither[l];
    counts.invalid += invalid[l];
    daily_total += static_cast<double>(daily_sum[l]);
  }
  for (; i < cells; ++i) {
    const float sum = day.hourly_sum[i];
    const bool clean = negative[i] == 0;
    const bool is_wet = sum > 0.0f && sum <= std::numeric_limits<float>::max() && clean;
    const bool is_zero = sum == 0.0f && clean;
    wet[i] = is_wet ? ~0u : 0u;
    count_neither += !is_wet && !is_zero ? 1 : 0;
    if (!(day.daily[i] > 0.0f)) continue;
    daily_total += static_cast<double>(day.daily[i]);
    if (is_zero)
      dry_.push_back(static_cast<std::uint32_t>(i));
    else if (!(sum > 0.0f))
      ++counts.invalid;  // negative values, or a sum that is not a number
  }
  counts.daily_mm += daily_total;
  return count_neither;
}

void DryFill::write_timing(const FillDay& day, const std::vector<std::uint32_t>& cells, const Timing& timing) {
  // Hour by hour: one frame at a time takes its value at every cell.
  for (std::int32_t j = 0; j < hour_count_; ++j) {
    float* frame = hours_[static_cast<std::size_t>(j)];
    const float value = timing.hours[static_cast<std::size_t>(j)];
    for (const std::uint32_t cell : cells) frame[cell] = value;
  }
  for (const std::uint32_t cell : cells) day.hourly_sum[cell] = timing.sum;
}

bool DryFill::wet_cell_near(std::size_t cell) const {
  const auto row = static_cast<std::int32_t>(cell / static_cast<std::size_t>(cols_));
  const auto col = static_cast<std::int32_t>(cell % static_cast<std::size_t>(cols_));
  const auto corner = [&](std::int32_t r, std::int32_t c) {
    return wet_counts_[static_cast<std::size_t>(r) * (static_cast<std::size_t>(cols_) + 1) +
                       static_cast<std::size_t>(c)];
  };
  const std::int32_t top = std::max(row - reach_, 0), bottom = std::min(row + reach_ + 1, rows_);
  const std::int32_t left = std::max(col - reach_, 0), right = std::min(col + reach_ + 1, cols_);
  return corner(bottom, right) - corner(top, right) - corner(bottom, left) + corner(top, left) > 0;
}

bool DryFill::neighbour_timing(const FillDay& day, std::size_t cell, Timing& timing) const {
  // The square around the cell holds the circle of the radius: an empty square, the common
  // case inside a large dry area, needs no look at the cells.
  if (!wet_cell_near(cell)) return false;
  const auto row = static_cast<std::int32_t>(cell / static_cast<std::size_t>(cols_));
  const auto col = static_cast<std::int32_t>(cell % static_cast<std::size_t>(cols_));
  const bool inside = row >= reach_ && row < rows_ - reach_ && col >= reach_ && col < cols_ - reach_;
  timing.hours.fill(0.0f);
  bool found = false;
  for (const Neighbour& n : window_) {
    if (!inside) {
      const std::int32_t r = row + n.drow;
      const std::int32_t c = col + n.dcol;
      if (r < 0 || r >= rows_ || c < 0 || c >= cols_) continue;
    }
    const auto other = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(cell) + n.step);
    if (wet_[other] == 0) continue;
    // The neighbour's hourly values divided by their sum, weighted 1 / d^2. The weights
    // need not add up to 1: the merge scales the timing to the daily value.
    const float factor = n.weight / day.hourly_sum[other];
    for (std::int32_t j = 0; j < hour_count_; ++j)
      timing.hours[static_cast<std::size_t>(j)] += factor * hours_[static_cast<std::size_t>(j)][other];
    found = true;
  }
  timing.sum = 0.0f;
  for (std::int32_t j = 0; j < hour_count_; ++j) timing.sum += timing.hours[static_cast<std::size_t>(j)];
  return found;
}

bool DryFill::compute_grid_timing(bool all_wet_or_zero) {
  std::array<double, 24> sums{};
  double total = 0;
  for (std::int32_t j = 0; j < hour_count_; ++j) {
    // The frame's total, where no cell holds what is not rain; otherwise the wet cells'.
    double sum = frame_total_[static_cast<std::size_t>(hour_of_[static_cast<std::size_t>(j)])];
    if (!all_wet_or_zero || !std::isfinite(sum))
      sum = masked_sum(hours_[static_cast<std::size_t>(j)], wet_.data(), wet_.size());
    sums[static_cast<std::size_t>(j)] = sum;
    total += sum;
  }
  if (!(total > 0)) return false;
  // As shares of the day's total, which the filled cells' reals then hold whatever the
  // size of the grid.
  grid_timing_.sum = 0.0f;
  for (std::int32_t j = 0; j < hour_count_; ++j) {
    grid_timing_.hours[static_cast<std::size_t>(j)] = static_cast<float>(sums[static_cast<std::size_t>(j)] / total);
    grid_timing_.sum += grid_timing_.hours[static_cast<std::size_t>(j)];
  }
  return true;
}

FillCounts DryFill::fill_day(const FillDay& day) {
  FillCounts counts;
  if (!enabled()) return counts;
  const bool all_wet_or_zero = sort_cells(day, counts) == 0;
  hour_count_ = 0;
  for (std::size_t h = 1; h <= 24; ++h)
    if (day.slots[h] != nullptr) {
      hours_[static_cast<std::size_t>(hour_count_)] = day.slots[h];
      hour_of_[static_cast<std::size_t>(hour_count_++)] = static_cast<std::int32_t>(h);
    }
  if (!dry_.empty() && hour_count_ == 0) {
    counts.no_frame = static_cast<std::int64_t>(dry_.size());
    dry_.clear();
  }
  for (const std::uint32_t cell : dry_) counts.filled_mm += static_cast<double>(day.daily[cell]);

  Timing uniform;
  uniform.hours.fill(1.0f);
  uniform.sum = static_cast<float>(hour_count_);
  if (method_.kind == FillMethod::Kind::uniform || dry_.empty()) {
    write_timing(day, dry_, uniform);
    counts.by_uniform = static_cast<std::int64_t>(dry_.size());
    event_ += counts;
    return counts;
  }

  // Wet cells above and to the left of each corner of the grid's cells.
  const std::size_t stride = static_cast<std::size_t>(cols_) + 1;
  for (std::size_t r = 0; r < static_cast<std::size_t>(rows_); ++r) {
    std::int32_t in_row = 0;
    for (std::size_t c = 0; c < static_cast<std::size_t>(cols_); ++c) {
      in_row += wet_[r * static_cast<std::size_t>(cols_) + c] != 0 ? 1 : 0;
      wet_counts_[(r + 1) * stride + c + 1] = wet_counts_[r * stride + c + 1] + in_row;
    }
  }
  // The dry cells' timings are written into the slots as they are found; their hourly sums
  // only when all are written, so that no filled cell lends its timing to another (the wet
  // cells were sorted out before).
  by_neighbours_.clear();
  neighbour_sums_.clear();
  by_grid_.clear();
  Timing timing;
  for (const std::uint32_t cell : dry_) {
    if (!neighbour_timing(day, cell, timing)) {
      by_grid_.push_back(cell);
      continue;
    }
    for (std::int32_t j = 0; j < hour_count_; ++j)
      hours_[static_cast<std::size_t>(j)][cell] = timing.hours[static_cast<std::size_t>(j)];
    by_neighbours_.push_back(cell);
    neighbour_sums_.push_back(timing.sum);
  }
  for (std::size_t k = 0; k < by_neighbours_.size(); ++k) day.hourly_sum[by_neighbours_[k]] = neighbour_sums_[k];
  counts.by_neighbours = static_cast<std::int64_t>(by_neighbours_.size());
  if (!by_grid_.empty()) {
    const bool grid = compute_grid_timing(all_wet_or_zero);
    write_timing(day, by_grid_, grid ? grid_timing_ : uniform);
    (grid ? counts.by_grid_mean : counts.by_uniform) = static_cast<std::int64_t>(by_grid_.size());
  }
  event_ += counts;
  return counts;
}

}  // namespace vrenk
