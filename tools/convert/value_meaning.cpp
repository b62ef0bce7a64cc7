#include "value_meaning.hpp"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "cf_time.hpp"
#include "frame_plan.hpp"

namespace vrenk::convert {

namespace {

constexpr std::int64_t hour = 3600, day = 86400;

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

int hour_of_day(std::int64_t instant) { return static_cast<int>((instant - day_start_of(instant)) / hour); }

// The hours ending at 01, 07, 13 and 19 UTC: the first hours after the restarts of the
// running totals that products have (ERA5-Land at 00 UTC, ECMWF forecasts at 00, 06, 12 and
// 18 UTC, the GFS's six-hour buckets).
bool after_a_usual_restart(int stamp_hour) { return stamp_hour % 6 == 1; }

// The method and the interval (in seconds, 0 when none is given) that cell_methods gives
// for time: "time: sum", "area: mean time: sum (interval: 1 hour)", "lat: lon: mean
// time: mean". Empty method when time is not named.
struct TimeMethod {
  std::string method;
  std::int64_t interval = 0;
};

TimeMethod time_method(const std::string& cell_methods) {
  std::istringstream in(lower(cell_methods));
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  TimeMethod found;
  bool names_time = false, in_names = true;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.size() > 1 && w.back() == ':' && w.front() != '(') {
      if (!in_names) names_time = false;  // a new list of names
      in_names = true;
      names_time = names_time || w == "time:";
      continue;
    }
    if (in_names && names_time && found.method.empty()) {
      found.method = w;
      // "(interval: 1 hour)" right after the method.
      if (i + 3 < words.size() && words[i + 1] == "(interval:") {
        double n = 0;
        std::istringstream number(words[i + 2]);
        number >> n;
        std::string unit = words[i + 3];
        if (!unit.empty() && unit.back() == ')') unit.pop_back();
        const double seconds = unit == "hour" || unit == "hours" || unit == "hr" || unit == "h" ? hour
                               : unit == "day" || unit == "days" || unit == "d"                 ? day
                                                                                                : 0;
        if (n > 0 && seconds > 0 && n * seconds == std::floor(n * seconds))
          found.interval = static_cast<std::int64_t>(n * seconds);
      }
    }
    in_names = false;
  }
  return found;
}

std::string cell_methods_of(const NetcdfGrid& grid) {
  return grid.group.text_attribute(grid.var, "cell_methods").value_or("");
}

// The GRIB step type that cfgrib and the new CDS write from the GRIB file, if any.
std::string step_type_of(const NetcdfGrid& grid) {
  for (const char* name : {"GRIB_stepType", "stepType"})
    if (const auto v = grid.group.text_attribute(grid.var, name)) return lower(*v);
  return {};
}

std::string stamp_hours(const std::vector<int>& hours) {
  std::string text;
  char h[8];
  for (std::size_t i = 0; i < hours.size(); ++i) {
    if (i > 0) text += i + 1 == hours.size() ? " and " : ", ";
    std::snprintf(h, sizeof h, "%02d:00", hours[i]);
    text += h;
  }
  return text;
}

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

}  // namespace

std::optional<std::vector<int>> restarts_from_bounds(std::vector<SourceStep>& steps) {
  if (steps.size() < 2) return std::nullopt;
  bool same_length = true;
  for (const SourceStep& s : steps) {
    if (!s.bounded) return std::nullopt;
    same_length = same_length && s.high - s.low == steps.front().high - steps.front().low;
  }
  if (same_length) return std::nullopt;
  std::int64_t spacing = steps[1].high - steps[0].high;
  for (std::size_t i = 1; i < steps.size(); ++i) spacing = std::min(spacing, steps[i].high - steps[i - 1].high);
  if (spacing <= 0) return std::nullopt;
  bool restart_at[24] = {};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const SourceStep& s = steps[i];
    const std::int64_t length = s.high - s.low;
    if (s.low != day_start_of(s.low) + hour * hour_of_day(s.low) || length < spacing || length % spacing != 0)
      return std::nullopt;
    // Consecutive steps add to the same total (one lower bound) or start a new one where
    // the step before ended; after a gap the total may have started anywhere before.
    if (i > 0 && s.high - steps[i - 1].high == spacing && s.low != steps[i - 1].low && s.low != steps[i - 1].high)
      return std::nullopt;
    restart_at[hour_of_day(s.low)] = true;
  }
  std::vector<int> hours;
  for (int h = 0; h < 24; ++h)
    if (restart_at[h]) hours.push_back(h);
  for (SourceStep& s : steps) {
    s.at = s.high;
    s.bounded = false;
  }
  return hours;
}

std::optional<ValueMeaning> meaning_from_file(const NetcdfGrid& grid, const ValueConversion& conversion,
                                              const std::vector<SourceStep>& steps, std::string& found) {
  // A rate is no running total.
  if (!conversion.scale && conversion.unit && conversion.unit->rate_seconds > 0)
    return ValueMeaning{false, {}, "its units, \"" + conversion.units + "\", are a rate"};
  // CF: each value is representative of its cell's interval; bounds of one step each are
  // amounts of that step (vrenk_convert writes them, with "time: sum").
  if (!steps.empty() && steps.front().bounded) {
    bool one_step = true;
    for (const SourceStep& s : steps) one_step = one_step && s.high - s.low == steps.front().high - steps.front().low;
    if (one_step) return ValueMeaning{false, {}, "its time bounds span one step each"};
  }
  // A sum or a mean over the step. Without bounds CF leaves the interval to the spacing of
  // the times, which is what is read here. Fooled by running totals that say "time: sum"
  // without bounds (CF would have bounds starting at the restart).
  const std::string methods = cell_methods_of(grid);
  const TimeMethod time = time_method(methods);
  if (time.method == "sum" || time.method == "mean")
    return ValueMeaning{false, {}, "its cell_methods say \"" + methods + "\""};
  // ECMWF's GRIB step types as cfgrib and the new CDS keep them: an average over the step
  // is an amount of it; "accum" is accumulated, but over one step (ERA5) or since a
  // restart (ERA5-Land), which the attributes do not tell apart.
  const std::string step_type = step_type_of(grid);
  if (step_type == "avg") return ValueMeaning{false, {}, "its GRIB_stepType is \"avg\""};
  if (step_type == "accum")
    found = "the file says they are accumulated (GRIB_stepType \"accum\"), but not since when";
  else if (!time.method.empty())
    found = "the file does not say (its cell_methods \"" + methods + "\" do not, and it has no time bounds)";
  else
    found = "the file does not say (no cell_methods, time bounds, GRIB_stepType or rate units)";
  return std::nullopt;
}

std::int64_t single_step_seconds(const ConvertOptions& options, const NetcdfGrid& grid,
                                 const ValueConversion& conversion, const SourceStep& step, std::string& how) {
  if (options.hourly) return hour;
  if (options.daily) return day;
  if (options.day_start) return 0;  // a day beginning at that hour
  const bool rate = !conversion.scale && conversion.unit && conversion.unit->rate_seconds > 0;
  // A rate per day is a day's: fooled by an hourly rate given per day.
  if (rate && conversion.unit->rate_seconds == day) {
    how = "its units are per day";
    return day;
  }
  const TimeMethod time = time_method(cell_methods_of(grid));
  if (time.interval > 0) {
    how = "its cell_methods give the interval";
    return time.interval;
  }
  const bool at_midnight = step.at == day_start_of(step.at);
  // A sum stamped at 00:00 is the sum of the day of that date, as daily products stamp
  // it. Fooled by a single hour ending at midnight that says "time: sum" without bounds.
  if (time.method == "sum" && at_midnight) {
    how = "a sum stamped at 00:00 is a day's";
    return day;
  }
  // Amounts stamped at another hour are an hour's: daily products stamp a day at 00:00.
  // Fooled by a one-step daily file stamped at another hour, without bounds, a daily
  // unit or cell_methods.
  if (!rate && !at_midnight) {
    how = "an amount stamped at a whole hour other than 00:00 is an hour's";
    return hour;
  }
  return 0;
}

TotalsEvidence::TotalsEvidence(std::size_t cells) : previous_(cells) {}

void TotalsEvidence::add(std::int64_t stamp, const float* values, double unit) {
  const std::size_t n = previous_.size();
  float largest = 0;
  bool nonzero = false;
  if (previous_stamp_ && stamp - *previous_stamp_ == hour) {
    const double step = std::max(unit, previous_unit_);
    const double clear_by = std::max(2 * step, 1e-3 * double{previous_largest_});
    bool fall = false, clear = false;
    for (std::size_t i = 0; i < n; ++i) {
      const double p = previous_[i], v = values[i];
      largest = std::max(largest, values[i]);
      nonzero = nonzero || values[i] != 0.0f;
      const double drop = p - v;
      if (!(drop > 0)) continue;
      // The frame's 32-bit reals add their own rounding to that of the values as stored.
      if (drop > std::max(step + 4 * double{FLT_EPSILON} * std::fabs(p), 1e-5 * std::fabs(p))) {
        fall = true;
        clear = clear || drop > clear_by;
        largest_fall_ = std::max(largest_fall_, drop);
      }
    }
    HourTally& t = hours_[static_cast<std::size_t>(hour_of_day(stamp))];
    ++t.seen;
    t.after_rain += previous_largest_ > 0.0f;
    t.falls += fall;
    t.clear_falls += clear;
    longest_run_ = std::max(longest_run_, ++run_);
  } else {
    run_ = 0;
    for (std::size_t i = 0; i < n; ++i) {
      largest = std::max(largest, values[i]);
      nonzero = nonzero || values[i] != 0.0f;
    }
  }
  std::copy(values, values + n, previous_.begin());
  previous_stamp_ = stamp;
  previous_unit_ = unit;
  previous_largest_ = largest;
  any_value_ = any_value_ || nonzero;
  ++frames_;
  decide();
}

std::vector<int> TotalsEvidence::fall_hours(bool clear) const {
  std::vector<int> found;
  for (int h = 0; h < 24; ++h)
    if ((clear ? hours_[static_cast<std::size_t>(h)].clear_falls : hours_[static_cast<std::size_t>(h)].falls) > 0)
      found.push_back(h);
  return found;
}

void TotalsEvidence::decide() {
  if (verdict_ != Verdict::undecided) return;
  const std::vector<int> clear = fall_hours(true);
  const auto unusual = std::count_if(clear.begin(), clear.end(), [](int h) { return !after_a_usual_restart(h); });
  if (unusual >= 2 || clear.size() >= 5) {
    verdict_ = Verdict::amounts;
    return;
  }
  const std::vector<int> falls = fall_hours(false);
  if (longest_run_ < 24 || falls.empty() || falls.size() > 4) return;
  for (const int h : falls) {
    const HourTally& t = hours_[static_cast<std::size_t>(h)];
    if (!after_a_usual_restart(h) || t.falls < 2 || t.falls != t.after_rain) return;
  }
  verdict_ = Verdict::running_totals;
}

std::vector<int> TotalsEvidence::restart_hours() const {
  std::vector<int> hours;
  for (const int h : fall_hours(false)) hours.push_back((h + 23) % 24);
  std::sort(hours.begin(), hours.end());
  return hours;
}

std::string TotalsEvidence::why() const {
  if (verdict_ == Verdict::amounts)
    return "as the values show: they fall clearly in the hours ending at " + stamp_hours(fall_hours(true));
  return "as the values show: over " + std::to_string(longest_run_ + 1) +
         " consecutive hours they fall only in the hours ending at " + stamp_hours(fall_hours(false));
}

std::string TotalsEvidence::found() const {
  if (frames_ <= 1) return "one step cannot tell an amount from a running total.";
  const std::vector<int> falls = fall_hours(false);
  const std::string hours = "over these " + std::to_string(frames_) + " hours";
  if (falls.empty()) return "the values never fall " + hours + ": running totals or a steady rain?";
  std::string text = hours + " the values fall only in the hours ending at " + stamp_hours(falls);
  if (fall_hours(true).empty()) text += ", by at most " + number(largest_fall_) + " mm";
  return text + ": running totals that start again at " + describe_hours(restart_hours()) + ", or amounts?";
}

std::string undecided_message(const std::string& variable, const std::string& file_found,
                              const TotalsEvidence& evidence) {
  std::string message = variable +
                        ": cannot tell whether the values are amounts per hour or running totals: " + file_found +
                        ", and " + evidence.found() +
                        " Give --not-accumulated if they are amounts per hour, or --accumulated if they are running "
                        "totals that start again at 00 UTC (ERA5-Land's; --accumulated=HH,... for other hours";
  const std::vector<int> hours = evidence.restart_hours();
  if (!hours.empty() && !(hours.size() == 1 && hours[0] == 0)) {
    message += ", here --accumulated=";
    char h[4];
    for (std::size_t i = 0; i < hours.size(); ++i) {
      std::snprintf(h, sizeof h, "%02d", hours[i]);
      if (i > 0) message += ',';
      message += h;
    }
  }
  return message + ")";
}

}  // namespace vrenk::convert
