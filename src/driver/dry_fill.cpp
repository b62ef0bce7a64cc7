#include "driver/dry_fill.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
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
  if (point == std::string_view::npos ? !digits(text) : !digits(text.substr(0, point)) || !digits(text.substr(point + 1)))
    return false;
  // Long runs of digits cannot be a radius from 1 to 50 anyway: refuse rather than round.
  if (text.size() > 12) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), radius);
  return result.ec == std::errc{} && result.ptr == text.data() + text.size();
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
  if (text.substr(0, neighbours.size()) != neighbours || (text.size() > neighbours.size() && text[neighbours.size()] != ':'))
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
  window_.clear();
  negative_.clear();
  dry_.clear();
  filled_sum_.clear();
  if (!enabled()) return;
  const std::size_t cells = static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_);
  if (cells > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  negative_.assign(cells, 0);
  dry_.reserve(cells);
  filled_sum_.reserve(cells);
  if (method_.kind != FillMethod::Kind::neighbours) return;
  // The offsets within the radius, no farther than the grid reaches.
  const auto reach = static_cast<std::int32_t>(
      std::min(std::floor(method_.radius), static_cast<double>(std::max(rows_, cols_))));
  const double limit = method_.radius * method_.radius;
  for (std::int32_t drow = -reach; drow <= reach; ++drow)
    for (std::int32_t dcol = -reach; dcol <= reach; ++dcol) {
      const double d2 = static_cast<double>(drow) * drow + static_cast<double>(dcol) * dcol;
      if (d2 == 0 || d2 > limit) continue;
      window_.push_back({drow, dcol, 1.0 / d2});
    }
}

void DryFill::start_day() {
  if (enabled()) std::fill(negative_.begin(), negative_.end(), std::uint8_t{0});
}

void DryFill::note_frame(const float* frame) {
  if (!enabled()) return;
  std::uint8_t* negative = negative_.data();
  const std::size_t cells = negative_.size();
  for (std::size_t i = 0; i < cells; ++i) negative[i] |= frame[i] < 0.0f ? 1 : 0;
}

bool DryFill::wet(const FillDay& day, std::size_t cell) const {
  const float sum = day.hourly_sum[cell];
  return sum > 0.0f && sum <= std::numeric_limits<float>::max() && negative_[cell] == 0;
}

void DryFill::write_timing(const FillDay& day, std::size_t cell, const double* timing) {
  float sum = 0.0f;
  for (std::int32_t j = 0; j < hour_count_; ++j) {
    const auto value = static_cast<float>(timing[j]);
    day.slots[static_cast<std::size_t>(hours_[static_cast<std::size_t>(j)])][cell] = value;
    sum += value;
  }
  filled_sum_.push_back(sum);
}

bool DryFill::neighbour_timing(const FillDay& day, std::size_t cell, double* timing) const {
  const auto row = static_cast<std::int32_t>(cell / static_cast<std::size_t>(cols_));
  const auto col = static_cast<std::int32_t>(cell % static_cast<std::size_t>(cols_));
  std::fill(timing, timing + hour_count_, 0.0);
  bool found = false;
  for (const Neighbour& n : window_) {
    const std::int32_t r = row + n.drow;
    const std::int32_t c = col + n.dcol;
    if (r < 0 || r >= rows_ || c < 0 || c >= cols_) continue;
    const std::size_t other = static_cast<std::size_t>(r) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(c);
    if (!wet(day, other)) continue;
    // The neighbour's hourly values divided by their sum, weighted 1 / d^2. The weights
    // need not add up to 1: the merge scales the timing to the daily value.
    const double factor = n.weight / static_cast<double>(day.hourly_sum[other]);
    for (std::int32_t j = 0; j < hour_count_; ++j)
      timing[j] += factor * static_cast<double>(day.slots[static_cast<std::size_t>(hours_[static_cast<std::size_t>(j)])][other]);
    found = true;
  }
  return found;
}

bool DryFill::compute_grid_timing(const FillDay& day) {
  std::fill(grid_timing_.begin(), grid_timing_.end(), 0.0);
  const std::size_t cells = negative_.size();
  bool any = false;
  // Cell by cell, each hour its own sum: the sums do not wait on one another.
  for (std::size_t i = 0; i < cells; ++i) {
    if (!wet(day, i)) continue;
    any = true;
    for (std::int32_t j = 0; j < hour_count_; ++j)
      grid_timing_[static_cast<std::size_t>(j)] +=
          static_cast<double>(day.slots[static_cast<std::size_t>(hours_[static_cast<std::size_t>(j)])][i]);
  }
  if (!any) return false;
  // As shares of the day's total, which the filled cells' reals then hold whatever the
  // size of the grid.
  double total = 0;
  for (std::int32_t j = 0; j < hour_count_; ++j) total += grid_timing_[static_cast<std::size_t>(j)];
  for (std::int32_t j = 0; j < hour_count_; ++j) grid_timing_[static_cast<std::size_t>(j)] /= total;
  return true;
}

FillCounts DryFill::fill_day(const FillDay& day) {
  FillCounts counts;
  if (!enabled()) return counts;
  const std::size_t cells = negative_.size();
  dry_.clear();
  for (std::size_t i = 0; i < cells; ++i) {
    const float daily = day.daily[i];
    if (!(daily > 0.0f)) continue;
    counts.daily_mm += static_cast<double>(daily);
    const float sum = day.hourly_sum[i];
    if (sum > 0.0f) continue;
    if (sum == 0.0f && negative_[i] == 0)
      dry_.push_back(static_cast<std::uint32_t>(i));
    else
      ++counts.invalid;  // negative values, or a sum that is not a number
  }
  hour_count_ = 0;
  for (std::int32_t h = 1; h <= 24; ++h)
    if (day.slots[static_cast<std::size_t>(h)] != nullptr) hours_[static_cast<std::size_t>(hour_count_++)] = h;
  if (!dry_.empty() && hour_count_ == 0) {
    counts.no_frame = static_cast<std::int64_t>(dry_.size());
    dry_.clear();
  }

  // Each dry cell's timing is written into its cells of the slots at once; the hourly sums
  // of the dry cells are set only when all are written, so that no filled cell lends its
  // timing to another.
  filled_sum_.clear();
  std::array<double, 24> timing{};
  const std::array<double, 24> ones = [] {
    std::array<double, 24> all{};
    all.fill(1.0);
    return all;
  }();
  enum class GridTiming { unknown, some, none } grid = GridTiming::unknown;
  for (const std::uint32_t cell : dry_) {
    if (method_.kind == FillMethod::Kind::neighbours) {
      if (neighbour_timing(day, cell, timing.data())) {
        write_timing(day, cell, timing.data());
        ++counts.by_neighbours;
        continue;
      }
      if (grid == GridTiming::unknown) grid = compute_grid_timing(day) ? GridTiming::some : GridTiming::none;
      if (grid == GridTiming::some) {
        write_timing(day, cell, grid_timing_.data());
        ++counts.by_grid_mean;
        continue;
      }
    }
    write_timing(day, cell, ones.data());
    ++counts.by_uniform;
  }
  for (std::size_t k = 0; k < dry_.size(); ++k) {
    day.hourly_sum[dry_[k]] = filled_sum_[k];
    counts.filled_mm += static_cast<double>(day.daily[dry_[k]]);
  }
  event_ += counts;
  return counts;
}

}  // namespace vrenk
