// fill_score: how close a merged output comes to the true hourly rain on the cell-days
// whose hourly rain was lost, in a project that vrenk_genproject wrote with --truth.
//
//   fill_score PROJECT_DIR
//
// Reads radcl/hourly_met.r2c (the hourly input, with its losses), radcl/daily_met.r2c,
// radcl/truth_met.r2c and radcl/merged_met.r2c (vrenk's output) through the r2c library.
// Model day k holds hourly and true frames 24(k - 1) + 1 to 24k and daily frame k, as the
// generator writes them; an output frame belongs to the hour of the true frame with its
// stamp, and an hour without an output frame is 0 everywhere.
//
// The cell-days scored are the dry ones: a daily value above 0 and no hourly rain in the
// input that day. Prints one line of sums over their cell-hours, which the benchmark adds
// up over projects before it divides:
//
//   cell_days N hours H daily D output O truth T out2 OO truth2 TT cross OT sqerr E
//   peaks P peak_err A peak_near C
//
// (P: cell-days whose output has a peak, a largest value above its smallest; A: the sum
// of |output peak hour - true peak hour| over them, the first hour of the largest value
// each; C: those of them whose peak hour is at most 1 hour from the true one).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "r2c/r2c.hpp"

namespace {

namespace r2c = vrenk::r2c;

struct Sums {
  double cell_days = 0, hours = 0, daily = 0, output = 0, truth = 0, out2 = 0, truth2 = 0, cross = 0, sqerr = 0,
         peaks = 0, peak_err = 0, peak_near = 0;
};

int first_max(const std::array<float, 24>& values) {
  int best = 0;
  for (int h = 1; h < 24; ++h)
    if (values[static_cast<std::size_t>(h)] > values[static_cast<std::size_t>(best)]) best = h;
  return best;
}

int score(const std::string& dir) {
  r2c::Reader hourly = r2c::Reader::open(dir + "/radcl/hourly_met.r2c");
  r2c::Reader daily = r2c::Reader::open(dir + "/radcl/daily_met.r2c");
  r2c::Reader truth = r2c::Reader::open(dir + "/radcl/truth_met.r2c");
  r2c::Reader output = r2c::Reader::open(dir + "/radcl/merged_met.r2c");
  const std::size_t cells =
      static_cast<std::size_t>(truth.header().rows()) * static_cast<std::size_t>(truth.header().cols());
  // The day's values, hour by hour per cell.
  std::vector<std::array<float, 24>> input_day(cells), truth_day(cells), output_day(cells);
  Sums sums;
  while (daily.upcoming() && truth.upcoming()) {
    const std::optional<r2c::Frame> day = daily.next();
    const std::vector<float> daily_values(day->values.begin(), day->values.end());
    int hours = 0;
    for (; hours < 24 && truth.upcoming() && hourly.upcoming(); ++hours) {
      const std::optional<r2c::Frame> t = truth.next();
      const auto h = static_cast<std::size_t>(hours);
      for (std::size_t i = 0; i < cells; ++i) truth_day[i][h] = t->values[i];
      const vrenk::FrameStamp stamp = t->stamp;
      const std::optional<r2c::Frame> in = hourly.next();
      for (std::size_t i = 0; i < cells; ++i) input_day[i][h] = in->values[i];
      if (const auto waiting = output.upcoming(); waiting && waiting->stamp == stamp) {
        const std::optional<r2c::Frame> out = output.next();
        for (std::size_t i = 0; i < cells; ++i) output_day[i][h] = out->values[i];
      } else {
        for (std::size_t i = 0; i < cells; ++i) output_day[i][h] = 0.0f;
      }
    }
    if (hours < 24) break;  // a day the series does not complete
    for (std::size_t i = 0; i < cells; ++i) {
      if (!(daily_values[i] > 0.0f)) continue;
      bool dry = true;
      for (const float v : input_day[i]) dry = dry && v == 0.0f;
      if (!dry) continue;
      sums.cell_days += 1;
      sums.daily += daily_values[i];
      for (std::size_t h = 0; h < 24; ++h) {
        const double o = output_day[i][h], t = truth_day[i][h];
        sums.hours += 1;
        sums.output += o;
        sums.truth += t;
        sums.out2 += o * o;
        sums.truth2 += t * t;
        sums.cross += o * t;
        sums.sqerr += (o - t) * (o - t);
      }
      const auto [low, high] = std::minmax_element(output_day[i].begin(), output_day[i].end());
      if (*high > *low) {
        const int error = std::abs(first_max(output_day[i]) - first_max(truth_day[i]));
        sums.peaks += 1;
        sums.peak_err += error;
        sums.peak_near += error <= 1 ? 1 : 0;
      }
    }
  }
  std::printf(
      "cell_days %.0f hours %.0f daily %.6f output %.6f truth %.6f out2 %.6f truth2 %.6f cross %.6f "
      "sqerr %.6f peaks %.0f peak_err %.0f peak_near %.0f\n",
      sums.cell_days, sums.hours, sums.daily, sums.output, sums.truth, sums.out2, sums.truth2, sums.cross, sums.sqerr,
      sums.peaks, sums.peak_err, sums.peak_near);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fill_score PROJECT_DIR\n");
    return 2;
  }
  try {
    return score(argv[1]);
  } catch (const r2c::error& e) {
    std::fprintf(stderr, "fill_score: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fill_score: %s\n", e.what());
  }
  return 1;
}
