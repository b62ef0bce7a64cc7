// vrenk_checkmerge: checks the merged output of a vrenk run against its inputs.
//
//   vrenk_checkmerge --project DIR [--stamp-offset H] [--show N]
//
// Reads the project in DIR as vrenk reads it (the project library: event/event.evt,
// the pdl header it names and the event files chained after it), for each event's
// hourly input (:griddedhourlyprecip), daily input (:griddeddailyprecip) and
// output (:griddedrainfile). For every event it
// then streams the three r2c files side by side, one model day at a time, and
// checks cell by cell that the output frames of each day add up to the daily
// value wherever the day's hourly values add up to more than 0, and to 0 where
// every hourly value of the day is 0.
//
// An output made with `vrenk --fill-dry=METHOD` names the method in its header
// (":FillDry  uniform", ":FillDry  neighbours:3"). There a dry cell-day (every
// hourly value of the day 0) whose daily value is above 0 must add up to the
// daily value too, on a day with at least one hourly frame: its amount was
// spread over the hours that have one. On a day without any hourly frame it must
// add up to 0 as before, and so must a dry cell-day whose daily value is 0 or
// below. Which timing the fill took is not checked, only that the amount is kept.
//
// Frames are placed on the model's hour scale by their time stamps:
// n = 24 (J - J0) + (h - h0) + 1, with J the Julian day number of the stamp's
// date, h its hour, and J0, h0 those of the daily file's first frame; model
// day = (n - 1) / 24 + 1. The first frame of each input is due at hour 1
// whatever its stamp. Each output frame carries the stamp of the hourly frame
// it was made from (--stamp-offset H places output frames H hours earlier than
// their stamps, for output stamped otherwise). Output frames come from strictly
// increasing hours: a frame placed on or before the previous output frame's
// hour is out of order and reported as a failure.
//
// Only the days that the model completes are checked: a run covers the event
// year's hours (8760, or 8784 when :year is divisible by 4).
//
// Memory is a few arrays of one frame each, whatever the length of the files.
// Exit status: 0 all days of all events match, 1 mismatches, 2 unusable input or
// bad usage.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "command_line.hpp"
#include "common/fatal.hpp"
#include "project/output_fill.hpp"
#include "project/project.hpp"
#include "r2c/r2c.hpp"

namespace {

using i64 = std::int64_t;

[[noreturn]] void fail(const std::string& msg) {
  std::fprintf(stderr, "vrenk_checkmerge: %s\n", msg.c_str());
  std::exit(2);
}

bool to_int(std::string_view s, int& v) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

i64 floor_div(i64 a, i64 b);

// Julian day number of a date. A month or day beyond its range counts on into the next
// (month 13 is January of the next year, 31 April is 1 May), as the stamps are taken.
i64 julian(i64 y, i64 m, i64 d) {
  using namespace std::chrono;
  y += floor_div(m - 1, 12);
  m -= 12 * floor_div(m - 1, 12);
  if (y < -32767 || y > 32767) fail("a time stamp's year " + std::to_string(y) + " is beyond the calendar");
  const sys_days first = year{static_cast<int>(y)} / month{static_cast<unsigned>(m)} / 1;
  return first.time_since_epoch().count() + (d - 1) + 2440588;  // 1970-01-01 is day 2440588
}

i64 floor_div(i64 a, i64 b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

// ---------------------------------------------------------------------------
// r2c reading, through the r2c library: header counts, frame stamps, data rows.

using Stamp = vrenk::FrameStamp;

// What the r2c library says of a file it cannot read: the file, the line and the fault.
[[noreturn]] void fail_reading(const vrenk::r2c::error& e) { fail(e.what()); }

class R2cStream {
 public:
  R2cStream(std::string role, const std::string& path) : role_(std::move(role)) {
    try {
      reader_.emplace(vrenk::r2c::Reader::open(path));
      reader_->frame_count();  // a fault of the count is told here, before any frame
    } catch (const vrenk::r2c::error& e) {
      fail_reading(e);
    } catch (const vrenk::file_error& e) {
      fail("read error on " + e.path + ": " + e.what());
    }
    nx_ = reader_->header().xcount;
    ny_ = reader_->header().ycount;
    if (nx_ < 1 || ny_ < 1) fail(path + ": header without :xCount and :yCount of at least 1");
    if (nx_ > 100000 || ny_ > 100000 || i64{nx_} * ny_ > 50'000'000) fail(path + ": grid too large");
  }

  int nx() const { return nx_; }
  int ny() const { return ny_; }
  const std::string& path() const { return reader_->name(); }
  const vrenk::r2c::Header& header() const { return reader_->header(); }
  const std::string& role() const { return role_; }
  i64 frames_read() const { return reader_->frames_read(); }

  // True while a frame remains to be read.
  bool pending() const { return reader_->upcoming().has_value(); }
  Stamp stamp() const { return reader_->upcoming()->stamp; }
  bool first() const { return frames_read() == 0; }

  // Reads the pending frame's values in row order and hands each to f(cell, value).
  template <typename F>
  void read_frame(F&& f) {
    try {
      const std::optional<vrenk::r2c::Frame> frame = reader_->next();
      if (!frame) return;
      for (std::size_t cell = 0; cell < frame->values.size(); ++cell) f(cell, frame->values[cell]);
    } catch (const vrenk::r2c::error& e) {
      fail_reading(e);
    } catch (const vrenk::file_error& e) {
      fail("read error on " + e.path + ": " + e.what());
    }
  }

 private:
  std::string role_;
  std::optional<vrenk::r2c::Reader> reader_;
  int nx_ = 0, ny_ = 0;
};

// ---------------------------------------------------------------------------
// Events: the three r2c files and the year of each event of the run.

struct Event {
  std::string file;  // the event file, as the run names it
  std::string hourly, daily, output;
  int year = 0;
};

// The events as vrenk reads them: event/event.evt, then each event file it chains, a
// chained event keeping the names it does not give itself. A fault of an event file or of
// the pdl header ends the check, with the file, the line and what was wrong.
std::vector<Event> read_events(const std::string& project) {
  std::vector<Event> events;
  try {
    for (const vrenk::project::Event& event : vrenk::project::Project::open(project).events())
      events.push_back({event.file.name, event.hourly.path.string(), event.daily.path.string(),
                        event.output.path.string(), event.start.year});
  } catch (const vrenk::project::project_error& e) {
    fail(e.what());
  }
  return events;
}

// The method of `vrenk --fill-dry` that an output's header names, or none when it names
// no fill (no ":FillDry" line, or the method "none"). A method the checker does not know
// stops the check: it may promise something else of a dry cell-day.
std::optional<std::string> fill_method(const vrenk::r2c::Header& header, const std::string& path) {
  const vrenk::project::OutputFill fill = vrenk::project::output_fill(header);
  switch (fill.code) {
    case vrenk::project::OutputFill::kind::repeated:
      fail(path + ": more than one :FillDry line in the header");
    case vrenk::project::OutputFill::kind::unknown:
      fail(path + ": " + fill.keyword + " '" + fill.method +
           "' names no method of vrenk --fill-dry (expected none, uniform, neighbours or neighbours:R)");
    case vrenk::project::OutputFill::kind::named:
      return fill.method;
    case vrenk::project::OutputFill::kind::none:
      break;
  }
  return std::nullopt;
}

struct Mismatch {
  i64 day;
  int row, col;
  double expected, got, hourly_sum;
  int frames;
  bool filled;  // a dry cell-day held to its daily value, as the fill made it
};

struct Options {
  std::string project;
  int stamp_offset = 0;
  int show = 10;
};

const char* const usage =
    "usage: vrenk_checkmerge --project DIR [--stamp-offset H] [--show N]\n"
    "       vrenk_checkmerge --help | --version\n"
    "Checks that the merged output of a vrenk run in DIR adds up, cell by cell and\n"
    "day by day, to the daily input wherever the hourly input has rain, for every\n"
    "event of the run. An output filled by vrenk --fill-dry (named by its header)\n"
    "must also add up to the daily value where the hourly input is dry. Exit\n"
    "status 0 all match, 1 mismatches, 2 unreadable input.\n"
    "  --stamp-offset H  hours by which an output frame's stamp follows the hour it\n"
    "                    belongs to (default 0: the stamp of the hourly frame it\n"
    "                    was made from)\n"
    "  --show N          number of mismatches listed (default 10)\n";

// Checks the output of one event against its inputs and prints the findings; true when
// every day matches and no output frame is out of order or beyond the year.
bool check_event(const Event& ev, const Options& opt) {
  R2cStream hourly("hourly", ev.hourly);
  R2cStream daily("daily", ev.daily);
  R2cStream output("output", ev.output);
  for (const R2cStream* s : {&daily, &output}) {
    if (s->nx() != hourly.nx() || s->ny() != hourly.ny()) {
      fail(s->path() + ": grid " + std::to_string(s->nx()) + " x " + std::to_string(s->ny()) +
           " differs from the hourly input's " + std::to_string(hourly.nx()) + " x " + std::to_string(hourly.ny()));
    }
  }
  if (!daily.pending()) fail(daily.path() + ": no frames");

  const std::optional<std::string> fill = fill_method(output.header(), output.path());
  const int nx = hourly.nx();
  const auto cells = static_cast<std::size_t>(nx) * static_cast<std::size_t>(hourly.ny());
  const i64 j0 = julian(daily.stamp().year, daily.stamp().month, daily.stamp().day);
  const int h0 = daily.stamp().hour;
  const i64 year_hours = ev.year % 4 == 0 ? 8784 : 8760;
  const i64 last_day = year_hours / 24;

  // Model hour of the pending frame of s. The first frame of an input is due at hour 1;
  // an output frame belongs to the hour of its stamp less the offset.
  const auto hour_of = [&](const R2cStream& s) -> i64 {
    const bool is_output = &s == &output;
    if (!is_output && s.first()) return 1;
    const Stamp t = s.stamp();
    const i64 n = 24 * (julian(t.year, t.month, t.day) - j0) + (t.hour - h0) + 1;
    return is_output ? n - opt.stamp_offset : n;
  };
  const auto day_of = [&](const R2cStream& s) { return floor_div(hour_of(s) - 1, 24) + 1; };

  std::vector<float> hsum(cells), dval(cells);
  std::vector<double> osum(cells);
  std::vector<unsigned char> hany(cells);
  i64 wet_checked = 0, dry_checked = 0, filled_checked = 0, wet_bad = 0, dry_bad = 0, filled_bad = 0;
  i64 stray_output = 0, inputs_outside = 0, days_checked = 0, out_of_order = 0;
  i64 out_prev_hour = std::numeric_limits<i64>::min();
  double worst = 0.0;
  Mismatch worst_at{};
  std::vector<Mismatch> shown;
  std::vector<std::string> order_shown;

  i64 day = 1;
  while (hourly.pending() || daily.pending() || output.pending()) {
    // Jump over days on which no stream has a frame.
    i64 next = std::numeric_limits<i64>::max();
    if (hourly.pending()) next = std::min(next, day_of(hourly));
    if (daily.pending()) next = std::min(next, day_of(daily));
    if (output.pending()) next = std::min(next, day_of(output));
    day = std::max(day, next);

    std::fill(hsum.begin(), hsum.end(), 0.0f);
    std::fill(dval.begin(), dval.end(), 0.0f);
    std::fill(osum.begin(), osum.end(), 0.0);
    std::fill(hany.begin(), hany.end(), 0);
    int hframes = 0, dframes = 0, oframes = 0;
    while (hourly.pending() && day_of(hourly) <= day) {
      hourly.read_frame([&](std::size_t c, float v) {
        hsum[c] += v;
        hany[c] |= v != 0.0f ? 1 : 0;
      });
      ++hframes;
    }
    while (daily.pending() && day_of(daily) <= day) {
      // The last daily frame of a day is the one the merge uses.
      daily.read_frame([&](std::size_t c, float v) { dval[c] = v; });
      ++dframes;
    }
    while (output.pending() && day_of(output) <= day) {
      const i64 hour = hour_of(output);
      if (hour <= out_prev_hour) {
        // Not after the previous output frame: a fault of the writer or of the merge's
        // stamps, which no placement of the frame would put right. Its values still count
        // in the day being read, where it stands in the file.
        ++out_of_order;
        if (order_shown.size() < static_cast<std::size_t>(opt.show)) {
          const Stamp t = output.stamp();
          order_shown.push_back("output frame " + std::to_string(output.frames_read() + 1) + " stamped " +
                                std::to_string(t.year) + "/" + std::to_string(t.month) + "/" + std::to_string(t.day) +
                                " " + std::to_string(t.hour) + ":00 falls on hour " + std::to_string(hour) +
                                ", not after the previous output frame's hour " + std::to_string(out_prev_hour));
        }
      } else {
        out_prev_hour = hour;
      }
      output.read_frame([&](std::size_t c, float v) { osum[c] += static_cast<double>(v); });
      ++oframes;
    }
    if (day > last_day) {
      // Days the model never completes: their output frames should not exist.
      stray_output += oframes;
      inputs_outside += hframes + dframes;
      ++day;
      continue;
    }
    ++days_checked;
    const double rounding = 0.005 * oframes;
    for (std::size_t c = 0; c < cells; ++c) {
      double expected;
      bool filled = false;
      if (hsum[c] > 0.0f) {
        expected = static_cast<double>(dval[c]);
        ++wet_checked;
      } else if (hany[c] == 0) {
        // Filled: spread over the day's hours that have an hourly frame, which is why a
        // day without one keeps nothing.
        filled = fill && dval[c] > 0.0f && hframes > 0;
        expected = filled ? static_cast<double>(dval[c]) : 0.0;
        ++dry_checked;
        filled_checked += filled ? 1 : 0;
      } else {
        continue;  // hourly values that cancel out: nothing to hold the output to
      }
      const double diff = std::fabs(osum[c] - expected);
      const Mismatch m{day,
                       static_cast<int>(c / static_cast<std::size_t>(nx)) + 1,
                       static_cast<int>(c % static_cast<std::size_t>(nx)) + 1,
                       expected,
                       osum[c],
                       static_cast<double>(hsum[c]),
                       oframes,
                       filled};
      if (diff > worst) {
        worst = diff;
        worst_at = m;
      }
      if (diff > rounding + 1e-3 * std::max(1.0, std::fabs(expected))) {
        (hsum[c] > 0.0f ? wet_bad : filled ? filled_bad : dry_bad) += 1;
        if (shown.size() < static_cast<std::size_t>(opt.show)) shown.push_back(m);
      }
    }
    ++day;
  }

  std::printf("event %s (year %d: %lld model hours, days 1 to %lld)\n", ev.file.c_str(), ev.year,
              static_cast<long long>(year_hours), static_cast<long long>(last_day));
  for (const R2cStream* s : {&hourly, &daily, &output}) {
    std::printf("  %-6s %s: %d x %d, %lld frames\n", s->role().c_str(), s->path().c_str(), s->nx(), s->ny(),
                static_cast<long long>(s->frames_read()));
  }
  if (fill) {
    std::printf("  filled with --fill-dry=%s (:FillDry): a dry cell-day with a daily value above 0 must add up to it\n",
                fill->c_str());
  }
  if (inputs_outside > 0) {
    std::printf("  %lld input frames fall on days the model does not complete (not checked)\n",
                static_cast<long long>(inputs_outside));
  }
  std::printf("  days with frames checked: %lld\n", static_cast<long long>(days_checked));
  if (fill) {
    std::printf("  cell-days checked: %lld with hourly rain, %lld dry (%lld of them checked as filled)\n",
                static_cast<long long>(wet_checked), static_cast<long long>(dry_checked),
                static_cast<long long>(filled_checked));
    std::printf(
        "  mismatches: %lld (%lld with hourly rain, %lld filled dry cell-days, %lld dry cell-days with output rain)\n",
        static_cast<long long>(wet_bad + filled_bad + dry_bad), static_cast<long long>(wet_bad),
        static_cast<long long>(filled_bad), static_cast<long long>(dry_bad));
  } else {
    std::printf("  cell-days checked: %lld with hourly rain, %lld dry\n", static_cast<long long>(wet_checked),
                static_cast<long long>(dry_checked));
    std::printf("  mismatches: %lld (%lld with hourly rain, %lld dry cell-days with output rain)\n",
                static_cast<long long>(wet_bad + dry_bad), static_cast<long long>(wet_bad),
                static_cast<long long>(dry_bad));
  }
  if (worst > 0.0) {
    std::printf("  worst difference: %.4f at day %lld row %d column %d\n", worst, static_cast<long long>(worst_at.day),
                worst_at.row, worst_at.col);
  } else {
    std::printf("  worst difference: 0\n");
  }
  for (const Mismatch& m : shown) {
    if (m.filled) {
      std::printf("    day %lld row %d column %d: expected %.3f got %.3f (filled dry cell-day, %d output frames)\n",
                  static_cast<long long>(m.day), m.row, m.col, m.expected, m.got, m.frames);
    } else {
      std::printf("    day %lld row %d column %d: expected %.3f got %.3f (hourly sum %.3f, %d output frames)\n",
                  static_cast<long long>(m.day), m.row, m.col, m.expected, m.got, m.hourly_sum, m.frames);
    }
  }
  if (out_of_order > 0) {
    std::printf("  %lld output frames out of order\n", static_cast<long long>(out_of_order));
    for (const std::string& line : order_shown) std::printf("    %s\n", line.c_str());
  }
  if (stray_output > 0) {
    std::printf("  %lld output frames fall on days the model does not complete\n",
                static_cast<long long>(stray_output));
  }
  return wet_bad == 0 && filled_bad == 0 && dry_bad == 0 && stray_output == 0 && out_of_order == 0;
}

// The options, or the exit status when there is nothing to check (help, version, bad
// usage).
std::variant<Options, int> parse_options(int argc, char** argv) {
  Options opt;
  vrenk::tools::CommandLine command_line("vrenk_checkmerge", usage);
  std::string stamp_offset, show;
  command_line.value("--project", opt.project, "a directory");
  command_line.value("--stamp-offset", stamp_offset, "a number of hours");
  command_line.value("--show", show, "a number");
  const std::optional<int> done = command_line.parse(argc, argv, [&] {
    if (!stamp_offset.empty() &&
        (!to_int(stamp_offset, opt.stamp_offset) || opt.stamp_offset < -24 || opt.stamp_offset > 24))
      throw vrenk::tools::UsageError("--stamp-offset " + stamp_offset + ": expected a whole number from -24 to 24");
    if (!show.empty() && (!to_int(show, opt.show) || opt.show < 0))
      throw vrenk::tools::UsageError("--show " + show + ": expected a whole number from 0");
    if (opt.project.empty()) throw vrenk::tools::UsageError("--project DIR is required");
  });
  if (done) return *done;
  return opt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::variant<Options, int> parsed = parse_options(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const Options& opt = std::get<Options>(parsed);
  const std::vector<Event> events = read_events(opt.project);
  std::printf("vrenk_checkmerge: project %s, %zu event(s)\n", opt.project.c_str(), events.size());
  bool ok = true;
  for (const Event& ev : events) ok = check_event(ev, opt) && ok;
  std::printf("verdict: %s\n", ok ? "ok" : "mismatch");
  return ok ? 0 : 1;
}
