// vrenk_genproject: writes a complete, synthetic vrenk project directory.
//
//   vrenk_genproject --out DIR [--nx NX] [--ny NY] [--days D]
//                    [--year Y] [--month M] [--day DAY] [--seed S]
//                    [--truth] [--blank-wedge DEG[:FIRST-LAST]]
//                    [--blank-disc R] [--blank-outage HOURS]
//
// The project holds event/event.evt, basin/grid.pdl (new pdl layout),
// an empty debug/ directory and two r2c inputs in radcl/: an hourly
// precipitation series made of drifting storm cells and a daily series
// that is the day's hourly total times a smooth spatial bias field (a gauge
// product that disagrees with the radar), plus rare gauge-only rain.
//
// For measuring how well a merge recovers rain that the hourly series lost, the
// hourly rain can be removed where a radar loses it (a wedge of blocked beam for
// some days, a disc over the core of the wettest day's storm, an outage of the
// whole grid for some hours of the second-wettest day), the daily series still
// seeing it; and the truth can be written: the hourly rain before any removal
// times the gauge bias, whose day sums are the daily values.
//
// Every value is computed in integer arithmetic from a std::mt19937_64
// stream (whose sequence the standard fixes) and a hash, so one seed gives
// byte-identical files on every machine and compiler.
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "command_line.hpp"
#include "common/fatal.hpp"
#include "common/replaced_file.hpp"

namespace {

namespace fs = std::filesystem;
using i64 = std::int64_t;
using u64 = std::uint64_t;
using u32 = std::uint32_t;
using std::chrono::sys_days;
using std::chrono::year_month_day;
using year_t = std::chrono::year;
using month_t = std::chrono::month;
using day_t = std::chrono::day;

struct Options {
  std::string out;
  int nx = 100;
  int ny = 100;
  int days = 365;
  int year = 2018;
  int month = 1;
  int day = 1;
  u64 seed = 1;
  bool truth = false;     // write radcl/truth_met.r2c; no gauge-only rain
  int wedge_degrees = 0;  // 0: no wedge
  int wedge_first = 0;    // the wedge's days, from 1; 0: the second quarter of the days
  int wedge_last = 0;
  int disc_radius = 0;   // 0: no disc
  int outage_hours = 0;  // 0: no outage
};

[[noreturn]] void die(const std::string& msg) {
  std::fprintf(stderr, "vrenk_genproject: %s\n", msg.c_str());
  std::exit(2);
}

const char* const usage =
    "usage: vrenk_genproject --out DIR [--nx NX] [--ny NY] [--days D]\n"
    "                        [--year Y] [--month M] [--day DAY] [--seed S]\n"
    "                        [--truth] [--blank-wedge DEG[:FIRST-LAST]]\n"
    "                        [--blank-disc R] [--blank-outage HOURS]\n"
    "       vrenk_genproject --help | --version\n"
    "Writes a synthetic vrenk project (event file, grid, hourly and daily r2c inputs)\n"
    "into DIR; one seed gives the same files on every machine.\n"
    "defaults: 100 x 100 cells, 365 days from 2018-01-01, seed 1\n"
    "\n"
    "Hourly rain lost where a radar loses it (the daily input still has it):\n"
    "  --blank-wedge DEG[:FIRST-LAST]  in a wedge of DEG degrees (1 to 179) seen from\n"
    "                    the grid's centre, in a direction the seed gives, on days FIRST\n"
    "                    to LAST (default: the second quarter of the days)\n"
    "  --blank-disc R    within R cells of the wettest cell of the wettest day, that day\n"
    "  --blank-outage HOURS  on the whole grid, for the HOURS (1 to 24) consecutive\n"
    "                    hours of the second-wettest day with the most rain\n"
    "  --truth           also writes radcl/truth_met.r2c: the hourly rain before any loss\n"
    "                    times the gauge bias, in mm with 3 decimals (its day sums are\n"
    "                    the daily values within rounding); no gauge-only rain is made\n";

template <typename T>
T parse_number(std::string_view flag, std::string_view text, T lo, T hi) {
  T v{};
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi) {
    throw vrenk::tools::UsageError(std::string(flag) + ": expected a whole number from " + std::to_string(lo) + " to " +
                                   std::to_string(hi) + ", got '" + std::string(text) + "'");
  }
  return v;
}

// The options, or the exit status when there is nothing to generate (help, version, bad
// usage).
std::variant<Options, int> parse_args(int argc, char** argv) {
  Options o;
  vrenk::tools::CommandLine command_line("vrenk_genproject", usage);
  std::string nx, ny, days, year, month, day, seed, wedge, disc, outage;
  command_line.value("--out", o.out, "a directory");
  command_line.value("--nx", nx);
  command_line.value("--ny", ny);
  command_line.value("--days", days);
  command_line.value("--year", year);
  command_line.value("--month", month);
  command_line.value("--day", day);
  command_line.value("--seed", seed);
  command_line.flag("--truth", o.truth);
  command_line.value("--blank-wedge", wedge, "DEG[:FIRST-LAST]");
  command_line.value("--blank-disc", disc, "a radius in cells");
  command_line.value("--blank-outage", outage, "a number of hours");
  const std::optional<int> done = command_line.parse(argc, argv, [&] {
    if (!nx.empty()) o.nx = parse_number<int>("--nx", nx, 1, 100000);
    if (!ny.empty()) o.ny = parse_number<int>("--ny", ny, 1, 100000);
    if (!days.empty()) o.days = parse_number<int>("--days", days, 1, 36600);
    if (!year.empty()) o.year = parse_number<int>("--year", year, 1, 9999);
    if (!month.empty()) o.month = parse_number<int>("--month", month, 1, 12);
    if (!day.empty()) o.day = parse_number<int>("--day", day, 1, 31);
    if (!seed.empty()) o.seed = parse_number<u64>("--seed", seed, 0, ~u64{0});
    if (!wedge.empty()) {
      const std::string_view text = wedge;
      const std::size_t colon = text.find(':');
      o.wedge_degrees = parse_number<int>("--blank-wedge", text.substr(0, colon), 1, 179);
      if (colon != std::string_view::npos) {
        const std::string_view days_text = text.substr(colon + 1);
        const std::size_t dash = days_text.find('-');
        if (dash == std::string_view::npos)
          throw vrenk::tools::UsageError("--blank-wedge: expected DEG or DEG:FIRST-LAST, got '" + wedge + "'");
        o.wedge_first = parse_number<int>("--blank-wedge FIRST", days_text.substr(0, dash), 1, 36600);
        o.wedge_last = parse_number<int>("--blank-wedge LAST", days_text.substr(dash + 1), o.wedge_first, 36600);
      }
    }
    if (!disc.empty()) o.disc_radius = parse_number<int>("--blank-disc", disc, 1, 100000);
    if (!outage.empty()) o.outage_hours = parse_number<int>("--blank-outage", outage, 1, 24);
    if (o.out.empty()) throw vrenk::tools::UsageError("--out DIR is required");
    if (i64{o.nx} * o.ny > 50'000'000)
      throw vrenk::tools::UsageError("grid too large: nx * ny must not exceed 50000000");
    const year_month_day date{year_t{o.year}, month_t{static_cast<unsigned>(o.month)},
                              day_t{static_cast<unsigned>(o.day)}};
    if (!date.ok()) throw vrenk::tools::UsageError("--day: no such date in that month");
  });
  if (done) return *done;
  return o;
}

// ---------------------------------------------------------------------------
// Calendar: proleptic Gregorian, days counted from 1970-01-01.

i64 days_from_civil(int y, int m, int d) {
  return sys_days{year_month_day{year_t{y}, month_t{static_cast<unsigned>(m)}, day_t{static_cast<unsigned>(d)}}}
      .time_since_epoch()
      .count();
}

struct Date {
  int y, m, d;
};

Date civil_from_days(i64 z) {
  const year_month_day date{sys_days{std::chrono::days{z}}};
  return {static_cast<int>(date.year()), static_cast<int>(unsigned{date.month()}),
          static_cast<int>(unsigned{date.day()})};
}

// ---------------------------------------------------------------------------
// Output through one large buffer per file; every write error stops the run. A file is
// written under its name followed by ".partial" and renamed when it is complete.

class Writer {
 public:
  Writer(const fs::path& path, std::size_t capacity) : path_(path), name_(path.string()), buf_(capacity) {
    f_ = std::fopen(name_.path().c_str(), "wb");
    if (f_ == nullptr) die("cannot create " + name_.path() + ": " + std::strerror(errno));
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() {
    if (f_ != nullptr) std::fclose(f_);
  }

  // Room for at least n more bytes at ptr().
  char* reserve(std::size_t n) {
    if (buf_.size() - used_ < n) {
      flush();
      if (buf_.size() < n) buf_.resize(n);
    }
    return buf_.data() + used_;
  }
  void advance(std::size_t n) { used_ += n; }
  void put(std::string_view s) {
    std::memcpy(reserve(s.size()), s.data(), s.size());
    used_ += s.size();
  }
  void flush() {
    if (used_ > 0 && std::fwrite(buf_.data(), 1, used_, f_) != used_) {
      die("write error on " + path_.string() + ": " + std::strerror(errno));
    }
    bytes_ += used_;
    used_ = 0;
  }
  u64 close() {
    flush();
    const int rc = std::fclose(f_);
    f_ = nullptr;
    if (rc != 0) die("cannot close " + path_.string() + ": " + std::strerror(errno));
    try {
      name_.commit();
    } catch (const vrenk::file_error& e) {
      die(e.path + ": " + e.what());
    }
    return bytes_;
  }

 private:
  fs::path path_;
  vrenk::ReplacedFile name_;
  std::vector<char> buf_;
  std::size_t used_ = 0;
  u64 bytes_ = 0;
  std::FILE* f_ = nullptr;
};

void write_text_file(const fs::path& path, const std::string& text) {
  Writer w(path, text.size() + 1);
  w.put(text);
  w.close();
}

// ---------------------------------------------------------------------------
// Deterministic randomness: raw std::mt19937_64 output turned into numbers
// with integer arithmetic only (std:: distributions are implementation-defined).

class Rng {
 public:
  explicit Rng(u64 seed) : g_(seed) {}
  u32 next32() { return static_cast<u32>(g_() >> 32); }
  // Uniform in [lo, hi], both inclusive.
  i64 range(i64 lo, i64 hi) {
    const u64 span = static_cast<u64>(hi - lo) + 1;
    return lo + static_cast<i64>((static_cast<u64>(next32()) * span) >> 32);
  }
  // True with probability ppm / 1000000.
  bool chance_ppm(u32 ppm) { return static_cast<u64>(next32()) * 1000000u < u64{ppm} << 32; }

 private:
  std::mt19937_64 g_;
};

u64 mix64(u64 z) {
  z += 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// sin of a phase given in 1/65536 turns, as Q14 (16384 = 1.0); Bhaskara's
// rational approximation, error below 0.002, integer arithmetic only.
i64 isin_q14(i64 phase) {
  const i64 p = phase & 0xFFFF;
  const bool negative = p >= 0x8000;
  const i64 t = (p & 0x7FFF) * 2;       // position in the half turn, Q16
  const i64 q = t * (65536 - t) >> 16;  // t (1 - t), Q16
  const i64 s = (16 * q << 14) / (5 * 65536 - 4 * q);
  return negative ? -s : s;
}

// ---------------------------------------------------------------------------
// Weather model. Lengths are in grid cells in Q10 (1024 = one cell),
// intensities in micrometres (1e-3 mm) per hour.

constexpr i64 kQ = 1024;

struct Storm {
  i64 cx, cy;  // centre, Q10 cells
  i64 vx, vy;  // drift per hour, Q10 cells
  i64 radius;  // radius of the rain footprint, Q10 cells
  i64 peak;    // peak intensity, micrometres per hour
  int life;    // hours
  int age;     // hours lived so far
  bool convective;
};

// Relative strength of convection by hour of day, Q8 (256 = 1.0): quiet at
// night and in the morning, strongest in the late afternoon.
constexpr i64 kDiurnal[24] = {170, 160, 152, 146, 142, 142, 148, 160, 178, 200, 226, 256,
                              290, 326, 360, 384, 392, 380, 350, 310, 270, 236, 206, 184};

class Weather {
 public:
  Weather(int nx, int ny, u64 seed) : nx_(nx), ny_(ny), rng_(seed), seed_(seed) {
    // Domain scale: the side of a square of the grid's area.
    scale_ = 1;
    const i64 area = i64{nx} * ny;
    while ((scale_ + 1) * (scale_ + 1) <= area) ++scale_;
    wind_x_ = rng_.range(-kQ * scale_ / 200, kQ * scale_ / 60);
    wind_y_ = rng_.range(-kQ * scale_ / 120, kQ * scale_ / 120);
  }

  // Called at the first hour of every model day.
  void new_day() {
    // Wet and dry spells as a two-state Markov chain.
    if (wet_)
      wet_ = rng_.chance_ppm(680000);
    else
      wet_ = rng_.chance_ppm(300000);
    // Prevailing wind: mostly from the west, veering slowly.
    const i64 nwx = rng_.range(-kQ * scale_ / 200, kQ * scale_ / 60);
    const i64 nwy = rng_.range(-kQ * scale_ / 120, kQ * scale_ / 120);
    wind_x_ = (7 * wind_x_ + 3 * nwx) / 10;
    wind_y_ = (7 * wind_y_ + 3 * nwy) / 10;
  }

  // Adds one hour of rain, in micrometres, to field (zeroed by the caller).
  // hour_of_day is the hour of the frame's time stamp (0..23); t counts hours.
  void rain(int hour_of_day, i64 t, std::vector<i64>& field) {
    spawn(hour_of_day);
    for (const Storm& s : storms_) paint(s, hour_of_day, field);
    // Radar texture: multiplicative speckle of +-25 % that changes every hour.
    const u64 hseed = mix64(seed_ ^ (static_cast<u64>(t) * 0x2545F4914F6CDD1DULL));
    for (std::size_t i = 0; i < field.size(); ++i) {
      if (field[i] == 0) continue;
      const i64 u = static_cast<i64>(mix64(hseed + i) >> 48);  // 0 .. 65535
      field[i] = field[i] * (49152 + u / 2) >> 16;
    }
    // Age and drift; storms that end or leave the domain vanish.
    for (Storm& s : storms_) {
      ++s.age;
      s.cx += s.vx;
      s.cy += s.vy;
    }
    const i64 margin = kQ * scale_ / 2;
    std::erase_if(storms_, [&](const Storm& s) {
      return s.age >= s.life || s.cx < -margin - s.radius || s.cx > i64{nx_} * kQ + margin + s.radius ||
             s.cy < -margin - s.radius || s.cy > i64{ny_} * kQ + margin + s.radius;
    });
  }

 private:
  void spawn(int hour_of_day) {
    // Expected new storms per hour, in parts per million of one storm.
    const i64 strat_rate = wet_ ? 110000 : 10000;
    const i64 conv_rate = (wet_ ? 850000 : 200000) * kDiurnal[hour_of_day] / 256;
    // Poisson-like arrivals: four Bernoulli trials per hour and type.
    for (int k = 0; k < 4; ++k) {
      if (rng_.chance_ppm(static_cast<u32>(strat_rate / 4))) add_storm(false);
      if (rng_.chance_ppm(static_cast<u32>(conv_rate / 4))) add_storm(true);
    }
  }

  void add_storm(bool convective) {
    Storm s{};
    s.convective = convective;
    const i64 margin = kQ * scale_ / 5;
    s.cx = rng_.range(-margin, i64{nx_} * kQ + margin);
    s.cy = rng_.range(-margin, i64{ny_} * kQ + margin);
    if (convective) {
      s.radius = rng_.range(30, 80) * kQ * scale_ / 1000;
      // Most cells are moderate; one in ten is a severe downpour.
      s.peak = rng_.chance_ppm(100000) ? rng_.range(25000, 70000) : rng_.range(3000, 25000);
      s.life = static_cast<int>(rng_.range(3, 10));
      s.vx = wind_x_ + rng_.range(-kQ * scale_ / 150, kQ * scale_ / 150);
      s.vy = wind_y_ + rng_.range(-kQ * scale_ / 150, kQ * scale_ / 150);
    } else {
      s.radius = rng_.range(120, 300) * kQ * scale_ / 1000;
      s.peak = rng_.range(600, 6000);
      s.life = static_cast<int>(rng_.range(10, 30));
      s.vx = wind_x_ + rng_.range(-kQ * scale_ / 300, kQ * scale_ / 300);
      s.vy = wind_y_ + rng_.range(-kQ * scale_ / 300, kQ * scale_ / 300);
    }
    // On small grids a storm is drawn at least a few cells wide; it then
    // covers more of the grid than its size says, so fewer such storms are
    // kept, and the wet fraction of the grid stays the same.
    const i64 min_radius = convective ? kQ * 3 / 2 : kQ * 3;
    if (s.radius < min_radius) {
      const i64 keep_ppm = s.radius * s.radius * 1000000 / (min_radius * min_radius);
      s.radius = min_radius;
      if (!rng_.chance_ppm(static_cast<u32>(std::min<i64>(keep_ppm, 1000000)))) return;
    }
    storms_.push_back(s);
  }

  void paint(const Storm& s, int hour_of_day, std::vector<i64>& field) const {
    // Life cycle: grows, peaks half-way, decays: 4 tau (L - tau) / L^2 at
    // the middle of the hour.
    const i64 a = 2 * s.age + 1;
    const i64 b = 2 * i64{s.life} - a;
    const i64 envelope = (a * b << 16) / (i64{s.life} * s.life);  // Q16
    i64 diurnal = kDiurnal[hour_of_day];
    if (!s.convective) diurnal = 256 + (diurnal - 256) / 4;
    const i64 amp = (s.peak * envelope >> 16) * diurnal >> 8;
    if (amp <= 0) return;
    const i64 r2 = s.radius * s.radius;
    const i64 x0 = std::max<i64>(0, (s.cx - s.radius) / kQ);
    const i64 x1 = std::min<i64>(nx_ - 1, (s.cx + s.radius) / kQ);
    const i64 y0 = std::max<i64>(0, (s.cy - s.radius) / kQ);
    const i64 y1 = std::min<i64>(ny_ - 1, (s.cy + s.radius) / kQ);
    for (i64 y = y0; y <= y1; ++y) {
      const i64 dy = y * kQ + kQ / 2 - s.cy;
      for (i64 x = x0; x <= x1; ++x) {
        const i64 dx = x * kQ + kQ / 2 - s.cx;
        const i64 d2 = dx * dx + dy * dy;
        if (d2 >= r2) continue;
        // Quartic bump (1 - d^2/R^2)^2: Gaussian-like, and exactly zero
        // outside the footprint.
        const i64 f = ((r2 - d2) << 16) / r2;
        const i64 w = f * f >> 16;
        field[static_cast<std::size_t>(y * nx_ + x)] += amp * w >> 16;
      }
    }
  }

  int nx_, ny_;
  i64 scale_;
  Rng rng_;
  u64 seed_;
  bool wet_ = true;
  i64 wind_x_ = 0, wind_y_ = 0;
  std::vector<Storm> storms_;
};

// Gauge-over-radar bias, Q14 (16384 = 1.0), between 0.7 and 1.4: three
// low-frequency plane waves with random directions and phases.
std::vector<i64> bias_field(int nx, int ny, Rng& rng) {
  struct Wave {
    i64 fx, fy, phase, weight;
  };
  Wave waves[3];
  const i64 weights[3] = {3, 2, 1};
  for (int k = 0; k < 3; ++k) {
    // Frequencies of 0.3 to 1.5 cycles across the grid, in 1/65536 turns per cell.
    const i64 cx = rng.range(300, 1500) * (rng.chance_ppm(500000) ? 1 : -1);
    const i64 cy = rng.range(300, 1500) * (rng.chance_ppm(500000) ? 1 : -1);
    waves[k] = {cx * 65536 / 1000 / nx, cy * 65536 / 1000 / ny, rng.range(0, 65535), weights[k]};
  }
  std::vector<i64> bias(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  for (int y = 0; y < ny; ++y) {
    for (int x = 0; x < nx; ++x) {
      i64 s = 0;
      for (const Wave& w : waves) s += w.weight * isin_q14(w.fx * x + w.fy * y + w.phase);
      s /= 6;  // sum of the weights: s is now within [-1, 1] in Q14
      bias[static_cast<std::size_t>(y) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(x)] =
          17203 + 35 * s / 100;  // 1.05 + 0.35 s
    }
  }
  return bias;
}

// ---------------------------------------------------------------------------
// File contents.

// Grid geometry, written with 6 decimals in the pdl and both r2c headers so
// that every reader gets the same 32-bit values.
// The grid's place: 0.1 degree cells from 82 W, 42 N (southern Ontario) while the grid
// fits between the poles and within one turn of longitude; a taller grid is moved south
// so that it ends at 90 N, and one that would not fit even so gets smaller cells (0.05,
// 0.02, 0.01, ... degrees), so that every cell lies on the globe.
struct GridPlace {
  std::string xorigin, yorigin, delta;  // as the headers write them
};

GridPlace grid_place(const Options& o) {
  // Cell sizes in millionths of a degree, largest first.
  static constexpr i64 sizes[] = {100000, 50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100};
  i64 delta = sizes[std::size(sizes) - 1];
  for (const i64 d : sizes)
    if (o.ny * d <= 180'000'000 && o.nx * d <= 360'000'000) {
      delta = d;
      break;
    }
  const i64 y0 = std::min<i64>(42'000'000, 90'000'000 - o.ny * delta);
  const i64 x0 = std::min<i64>(-82'000'000, 180'000'000 - o.nx * delta);
  const auto text = [](i64 micro) {
    char out[32];
    std::snprintf(out, sizeof out, "%s%lld.%06lld", micro < 0 ? "-" : "",
                  static_cast<long long>(std::abs(micro) / 1000000), static_cast<long long>(std::abs(micro) % 1000000));
    return std::string(out);
  };
  return {text(x0), text(y0), text(delta)};
}

std::string event_text(const Options& o) {
  // File names use backslashes: the event reader cuts a name at its first
  // forward slash, and the program maps backslashes to the platform's separator.
  std::string s;
  s += "########################################\n";
  s += ":FileType                .evt  ASCII  EnSim 1.0\n";
  s += "#\n";
  s += "# Synthetic event written by vrenk_genproject, seed " + std::to_string(o.seed) + "\n";
  s += "#\n";
  s += ":year                    " + std::to_string(o.year) + "\n";
  s += ":month                   " + std::to_string(o.month) + "\n";
  s += ":day                     " + std::to_string(o.day) + "\n";
  s += ":hour                    0\n";
  s += "#\n";
  s += ":snwflg                  n\n";
  s += ":modelflg                n\n";
  s += ":rainconvfactor          1.0\n";
  s += "#\n";
  s += ":pointdatalocations      basin\\grid.pdl\n";
  s += ":pointprecip             radcl\\precip.tb0\n";
  s += ":griddedrainfile         radcl\\merged_met.r2c\n";
  s += ":griddedhourlyprecip     radcl\\hourly_met.r2c\n";
  s += ":griddeddailyprecip      radcl\\daily_met.r2c\n";
  s += "#\n";
  return s;
}

std::string pdl_text(const Options& o) {
  std::string s;
  s += "#        point data locations, written by vrenk_genproject\n";
  s += ":FileType pdl\n";
  s += ":Projection LatLong\n";
  s += ":Ellipsoid WGS84\n";
  s += ":Zone\n";
  s += "#\n";
  const GridPlace place = grid_place(o);
  s += ":xOrigin " + place.xorigin + "\n";
  s += ":yOrigin " + place.yorigin + "\n";
  s += "#\n";
  s += ":xCount " + std::to_string(o.nx) + "\n";
  s += ":yCount " + std::to_string(o.ny) + "\n";
  s += ":xDelta " + place.delta + "\n";
  s += ":yDelta " + place.delta + "\n";
  s += ":endHeader\n";
  return s;
}

std::string r2c_header(const Options& o, const char* what) {
  std::string s;
  s += "########################################\n";
  s += ":FileType r2c  ASCII  EnSim 1.0\n";
  s += "#\n";
  s += "# DataType               2D Rect Cell\n";
  s += "#\n";
  s += ":Application             HYVORAND\n";
  s += ":Version                 2.1.23\n";
  s += ":WrittenBy               vrenk_genproject\n";
  s += "#\n";
  s += "#---------------------------------------\n";
  s += std::string("# ") + what + ", seed " + std::to_string(o.seed) + "\n";
  s += "#\n";
  s += ":Name                    Precipitation\n";
  s += "#\n";
  s += ":Projection              LatLong\n";
  s += ":Ellipsoid               WGS84\n";
  s += "#\n";
  const GridPlace place = grid_place(o);
  s += ":xOrigin                 " + place.xorigin + "\n";
  s += ":yOrigin                 " + place.yorigin + "\n";
  s += "#\n";
  s += ":AttributeName 1 Precipitation\n";
  s += ":AttributeUnits 1 mm\n";
  s += "#\n";
  s += ":xCount                  " + std::to_string(o.nx) + "\n";
  s += ":yCount                  " + std::to_string(o.ny) + "\n";
  s += ":xDelta                  " + place.delta + "\n";
  s += ":yDelta                  " + place.delta + "\n";
  s += "#\n";
  s += ":endHeader\n";
  return s;
}

void frame_line(Writer& w, i64 k, i64 epoch_day, int hour) {
  const Date d = civil_from_days(epoch_day);
  char line[96];
  const int n = std::snprintf(line, sizeof line, ":Frame %lld %lld \"%04d/%02d/%02d %02d:00:00.000\"\n",
                              static_cast<long long>(k), static_cast<long long>(k), d.y, d.m, d.d, hour);
  w.put(std::string_view(line, static_cast<std::size_t>(n)));
}

// value in thousandths (0 .. 99999): a blank, then "%6.3f".
inline char* put_milli(char* p, i64 v) {
  const auto u = static_cast<unsigned>(v);
  const unsigned ip = u / 1000, fr = u % 1000;
  p[0] = ' ';
  p[1] = ip >= 10 ? static_cast<char>('0' + ip / 10) : ' ';
  p[2] = static_cast<char>('0' + ip % 10);
  p[3] = '.';
  p[4] = static_cast<char>('0' + fr / 100);
  p[5] = static_cast<char>('0' + fr / 10 % 10);
  p[6] = static_cast<char>('0' + fr % 10);
  return p + 7;
}

// value in hundredths (0 .. 999999): a blank, then "%7.2f".
inline char* put_centi(char* p, i64 v) {
  const auto u = static_cast<unsigned>(v);
  const unsigned ip = u / 100, fr = u % 100;
  p[0] = ' ';
  p[1] = ip >= 1000 ? static_cast<char>('0' + ip / 1000) : ' ';
  p[2] = ip >= 100 ? static_cast<char>('0' + ip / 100 % 10) : ' ';
  p[3] = ip >= 10 ? static_cast<char>('0' + ip / 10 % 10) : ' ';
  p[4] = static_cast<char>('0' + ip % 10);
  p[5] = '.';
  p[6] = static_cast<char>('0' + fr / 10);
  p[7] = static_cast<char>('0' + fr % 10);
  return p + 8;
}

void make_dir(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) die("cannot create directory " + p.string() + ": " + ec.message());
}

// value in thousandths (0 .. 999999): a blank, then "%7.3f".
inline char* put_milli_wide(char* p, i64 v) {
  const auto u = static_cast<unsigned>(v);
  const unsigned ip = u / 1000, fr = u % 1000;
  p[0] = ' ';
  p[1] = ip >= 100 ? static_cast<char>('0' + ip / 100) : ' ';
  p[2] = ip >= 10 ? static_cast<char>('0' + ip / 10 % 10) : ' ';
  p[3] = static_cast<char>('0' + ip % 10);
  p[4] = '.';
  p[5] = static_cast<char>('0' + fr / 100);
  p[6] = static_cast<char>('0' + fr / 10 % 10);
  p[7] = static_cast<char>('0' + fr % 10);
  return p + 8;
}

// The hour's rain as printed, in thousandths of a mm. Micrometres are the printed
// thousandths; below 0.05 mm the radar sees nothing. Overlapping downpours saturate:
// compressed above 60 mm/h and kept below 100 so that every value fits its printed field.
void printed_rain(Weather& weather, int stamp_hour, i64 k, std::vector<i64>& field, std::vector<i64>& milli) {
  std::fill(field.begin(), field.end(), 0);
  weather.rain(stamp_hour, k, field);
  for (std::size_t i = 0; i < field.size(); ++i) {
    i64 q = field[i];
    if (q < 50) q = 0;
    if (q > 60000) q = std::min<i64>(60000 + (q - 60000) / 3, 99999);
    milli[i] = q;
  }
}

// ---------------------------------------------------------------------------
// Where the hourly rain is lost (--blank-*): the days and cells, fixed before the
// series is written.

struct Losses {
  // The wedge: its cells, and its days (from 1).
  std::vector<char> wedge;
  i64 wedge_first = 0, wedge_last = -1;
  // The disc: its day and cells.
  i64 disc_day = 0;
  std::vector<char> disc;
  // The outage: its day and its hours of that day (1 to 24).
  i64 outage_day = 0;
  int outage_first = 0, outage_last = -1;

  bool any() const { return !wedge.empty() || disc_day > 0 || outage_day > 0; }
  // Whether the rain of cell i at hour h (1 to 24) of day dayno is lost.
  bool lost(i64 dayno, int h, std::size_t i) const {
    if (dayno == outage_day && h >= outage_first && h <= outage_last) return true;
    if (dayno == disc_day && disc[i] != 0) return true;
    return dayno >= wedge_first && dayno <= wedge_last && wedge[i] != 0;
  }
};

// A wedge seen from the grid's centre: the cells whose centres lie counter-clockwise from
// a direction the seed gives, by less than `degrees`. Integer arithmetic: cross products
// of the cell's offset (in half cells) with the wedge's two edges (Q14 cosines and sines).
std::vector<char> wedge_cells(const Options& o) {
  Rng rng(mix64(o.seed ^ 0x3c6ef372fe94f82bULL));
  const i64 first = rng.range(0, 65535);
  const i64 last = first + i64{o.wedge_degrees} * 65536 / 360;
  const i64 ax = isin_q14(first + 16384), ay = isin_q14(first);
  const i64 bx = isin_q14(last + 16384), by = isin_q14(last);
  std::vector<char> cells(static_cast<std::size_t>(o.nx) * static_cast<std::size_t>(o.ny));
  for (int y = 0; y < o.ny; ++y)
    for (int x = 0; x < o.nx; ++x) {
      const i64 px = 2 * i64{x} + 1 - o.nx, py = 2 * i64{y} + 1 - o.ny;
      const bool inside = ax * py - ay * px >= 0 && px * by - py * bx > 0;
      cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(o.nx) + static_cast<std::size_t>(x)] = inside;
    }
  return cells;
}

// The disc and the outage fall on the wettest days, which a first run of the weather
// (the same seed gives the same rain) finds: the disc on the wettest day, centred on its
// wettest cell; the outage on the second-wettest, over its wettest consecutive hours.
void place_disc_and_outage(const Options& o, Losses& losses) {
  const auto cells = static_cast<std::size_t>(o.nx) * static_cast<std::size_t>(o.ny);
  Weather weather(o.nx, o.ny, mix64(o.seed ^ 0x5eedf00dULL));
  std::vector<i64> field(cells), milli(cells), day_sum(cells);
  struct Day {
    i64 number = 0, total = -1;
    std::size_t wettest_cell = 0;
    std::array<i64, 25> hours{};
  };
  Day best, second;
  for (i64 dayno = 1; dayno <= o.days; ++dayno) {
    weather.new_day();
    Day day;
    day.number = dayno;
    day.total = 0;
    std::fill(day_sum.begin(), day_sum.end(), 0);
    for (int h = 1; h <= 24; ++h) {
      const i64 k = (dayno - 1) * 24 + h;
      printed_rain(weather, static_cast<int>(k % 24), k, field, milli);
      for (std::size_t i = 0; i < cells; ++i) {
        day_sum[i] += milli[i];
        day.hours[static_cast<std::size_t>(h)] += milli[i];
      }
      day.total += day.hours[static_cast<std::size_t>(h)];
    }
    day.wettest_cell = static_cast<std::size_t>(std::max_element(day_sum.begin(), day_sum.end()) - day_sum.begin());
    if (day.total > best.total) {
      second = best;
      best = day;
    } else if (day.total > second.total) {
      second = day;
    }
  }
  if (o.disc_radius > 0) {
    losses.disc_day = best.number;
    losses.disc.assign(cells, 0);
    const i64 cx = static_cast<i64>(best.wettest_cell % static_cast<std::size_t>(o.nx));
    const i64 cy = static_cast<i64>(best.wettest_cell / static_cast<std::size_t>(o.nx));
    for (std::size_t i = 0; i < cells; ++i) {
      const i64 dx = static_cast<i64>(i % static_cast<std::size_t>(o.nx)) - cx;
      const i64 dy = static_cast<i64>(i / static_cast<std::size_t>(o.nx)) - cy;
      losses.disc[i] = dx * dx + dy * dy <= i64{o.disc_radius} * o.disc_radius;
    }
  }
  if (o.outage_hours > 0) {
    const Day& day = second.number > 0 ? second : best;
    losses.outage_day = day.number;
    i64 most = -1;
    for (int first = 1; first + o.outage_hours - 1 <= 24; ++first) {
      i64 sum = 0;
      for (int h = first; h < first + o.outage_hours; ++h) sum += day.hours[static_cast<std::size_t>(h)];
      if (sum > most) {
        most = sum;
        losses.outage_first = first;
        losses.outage_last = first + o.outage_hours - 1;
      }
    }
  }
}

Losses place_losses(const Options& o) {
  Losses losses;
  if (o.wedge_degrees > 0) {
    losses.wedge = wedge_cells(o);
    losses.wedge_first = o.wedge_first > 0 ? o.wedge_first : o.days / 4 + 1;
    losses.wedge_last = o.wedge_first > 0 ? o.wedge_last : std::max<i64>(losses.wedge_first, o.days / 2);
  }
  if (o.disc_radius > 0 || o.outage_hours > 0) place_disc_and_outage(o, losses);
  return losses;
}

}  // namespace

int main(int argc, char** argv) {
  const std::variant<Options, int> parsed = parse_args(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Options& o = std::get<Options>(parsed);
  const auto t_start = std::chrono::steady_clock::now();

  const fs::path root(o.out);
  for (const char* sub : {"event", "basin", "debug", "radcl"}) make_dir(root / sub);
  write_text_file(root / "event" / "event.evt", event_text(o));
  write_text_file(root / "basin" / "grid.pdl", pdl_text(o));

  const auto nx = static_cast<std::size_t>(o.nx);
  const auto ny = static_cast<std::size_t>(o.ny);
  const std::size_t cells = nx * ny;

  Rng rng(o.seed);
  const std::vector<i64> bias = bias_field(o.nx, o.ny, rng);
  Weather weather(o.nx, o.ny, mix64(o.seed ^ 0x5eedf00dULL));
  Rng gauge(mix64(o.seed ^ 0x6a09e667ULL));

  const Losses losses = place_losses(o);

  Writer hourly(root / "radcl" / "hourly_met.r2c", std::size_t{8} << 20);
  Writer daily(root / "radcl" / "daily_met.r2c", std::size_t{2} << 20);
  hourly.put(r2c_header(o, "Hourly radar precipitation (mm), synthetic"));
  daily.put(r2c_header(o, "Daily gauge precipitation (mm), synthetic"));
  std::optional<Writer> truth;
  if (o.truth) {
    truth.emplace(root / "radcl" / "truth_met.r2c", std::size_t{8} << 20);
    truth->put(r2c_header(o, "True hourly precipitation (mm): the hourly rain before any loss times the gauge bias"));
  }

  std::vector<i64> field(cells);
  std::vector<i64> milli(cells);
  std::vector<i64> day_sum(cells);
  std::vector<i64> kept_sum(cells);  // the day's hourly rain as written, after the losses
  u64 zero_values = 0, values = 0, dry_with_daily = 0;
  i64 max_milli = 0;
  const i64 start_day = days_from_civil(o.year, o.month, o.day);

  // Model hour k (1 .. 24 days) is stamped start date 00:00 plus k hours, so
  // the day's 24 frames run from 01:00 to 00:00 of the next date; the daily
  // frame of model day k is stamped with its date at 01:00.
  for (i64 dayno = 1; dayno <= o.days; ++dayno) {
    weather.new_day();
    std::fill(day_sum.begin(), day_sum.end(), 0);
    std::fill(kept_sum.begin(), kept_sum.end(), 0);
    for (int h = 1; h <= 24; ++h) {
      const i64 k = (dayno - 1) * 24 + h;
      const i64 stamp_day = start_day + k / 24;
      const int stamp_hour = static_cast<int>(k % 24);
      printed_rain(weather, stamp_hour, k, field, milli);
      if (truth) {
        // The truth: the rain before any loss, times the gauge bias, in micrometres.
        frame_line(*truth, k, stamp_day, stamp_hour);
        for (std::size_t r = 0; r < ny; ++r) {
          char* p = truth->reserve(nx * 8 + 1);
          char* const p0 = p;
          for (std::size_t c = 0; c < nx; ++c) {
            const std::size_t i = r * nx + c;
            p = put_milli_wide(p, (milli[i] * bias[i] + 8192) >> 14);
          }
          *p++ = '\n';
          truth->advance(static_cast<std::size_t>(p - p0));
        }
        truth->put(":EndFrame\n");
      }
      for (std::size_t i = 0; i < cells; ++i) {
        day_sum[i] += milli[i];
        if (losses.any() && losses.lost(dayno, h, i)) milli[i] = 0;
        kept_sum[i] += milli[i];
        max_milli = std::max(max_milli, milli[i]);
        zero_values += milli[i] == 0 ? 1u : 0u;
      }
      values += cells;
      frame_line(hourly, k, stamp_day, stamp_hour);
      for (std::size_t r = 0; r < ny; ++r) {
        char* p = hourly.reserve(nx * 7 + 1);
        char* const p0 = p;
        for (std::size_t c = 0; c < nx; ++c) p = put_milli(p, milli[r * nx + c]);
        *p++ = '\n';
        hourly.advance(static_cast<std::size_t>(p - p0));
      }
      hourly.put(":EndFrame\n");
    }
    // Daily gauge product: the day's printed hourly total times the bias,
    // rounded to hundredths; now and then a gauge catches rain the radar missed.
    frame_line(daily, dayno, start_day + dayno - 1, 1);
    for (std::size_t i = 0; i < cells; ++i) {
      i64 centi = (day_sum[i] * bias[i] + 81920) / 163840;
      if (!o.truth && day_sum[i] == 0 && gauge.chance_ppm(3000)) centi = gauge.range(10, 150);
      day_sum[i] = centi;
      dry_with_daily += centi > 0 && kept_sum[i] == 0 ? 1u : 0u;
    }
    for (std::size_t r = 0; r < ny; ++r) {
      char* p = daily.reserve(nx * 8 + 1);
      char* const p0 = p;
      for (std::size_t c = 0; c < nx; ++c) p = put_centi(p, day_sum[r * nx + c]);
      *p++ = '\n';
      daily.advance(static_cast<std::size_t>(p - p0));
    }
    daily.put(":EndFrame\n");
  }
  const u64 hourly_bytes = hourly.close();
  const u64 daily_bytes = daily.close();
  if (truth) truth->close();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t_start).count();
  std::printf(
      "vrenk_genproject: %s: %dx%dx%d days: hourly %llu bytes (%lld frames), daily %llu bytes "
      "(%d frames); %.1f%% of hourly values 0, max %.3f mm/h; %.1f s\n",
      o.out.c_str(), o.nx, o.ny, o.days, static_cast<unsigned long long>(hourly_bytes),
      static_cast<long long>(i64{o.days} * 24), static_cast<unsigned long long>(daily_bytes), o.days,
      values > 0 ? 100.0 * static_cast<double>(zero_values) / static_cast<double>(values) : 0.0,
      static_cast<double>(max_milli) / 1000.0, secs);
  if (losses.any() || o.truth) {
    const double cell_days = static_cast<double>(cells) * o.days;
    std::printf("vrenk_genproject: %llu cell-days (%.2f%%) have a daily value above 0 and no hourly rain\n",
                static_cast<unsigned long long>(dry_with_daily),
                100.0 * static_cast<double>(dry_with_daily) / cell_days);
    if (!losses.wedge.empty())
      std::printf("vrenk_genproject: hourly rain lost in a wedge of %d degrees on days %lld to %lld\n", o.wedge_degrees,
                  static_cast<long long>(losses.wedge_first), static_cast<long long>(losses.wedge_last));
    if (losses.disc_day > 0)
      std::printf("vrenk_genproject: hourly rain lost within %d cells of the wettest cell on day %lld\n", o.disc_radius,
                  static_cast<long long>(losses.disc_day));
    if (losses.outage_day > 0)
      std::printf("vrenk_genproject: hourly rain lost on the whole grid on day %lld, hours %d to %d\n",
                  static_cast<long long>(losses.outage_day), losses.outage_first, losses.outage_last);
  }
  return 0;
}
