/*
 * Builds the one-line summary of a conversion from a FramePlan and ConversionFacts, and tracks
 * which days of an hourly series lack frames. DayCoverage takes each written frame's stamp through
 * add and keeps a bit mask of hours for the day being filled. When a new day starts, it records
 * the finished day if that day is not whole. describe closes a copy of the open day, so it can be
 * called at any time. Its text reaches conversion_summary through ConversionFacts::incomplete_days
 * and is appended as it stands.
 */
#include "conversion_summary.hpp"

#include <bit>

#include "cf_time.hpp"

namespace vrenk::convert {

namespace {

constexpr std::int64_t hour = 3600, day = 86400;

// The singular is used only for exactly 1, so 0 reads "0 days".
std::string count_text(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Keeps the first ten characters of the formatted instant: the date that the day descriptions
// print.
std::string date_of(std::int64_t instant) { return format_instant(instant).substr(0, 10); }

// "2018-01-31 has 23 of 24 hours: the 00 UTC step of 2018-02-01 ends it", or which of its
// hours are missing.
std::string describe_day(std::int64_t start, std::uint32_t hours) {
  const int present = std::popcount(hours);
  std::string text = date_of(start) + " has " + std::to_string(present) + " of 24 hours: ";
  // Bits 24 to 31 are masked off so that only the day's 24 hours can count as missing. A whole day
  // never reaches this function, since close skips it.
  const std::uint32_t missing = ~hours & 0xffffffu;
  // Only bit 23 missing means only the hour ending at 24:00 is absent, and that hour is stamped 00
  // UTC of the next date; this is what a month delivered up to 23 UTC lacks.
  if (missing == 1u << 23) return text + "the 00 UTC step of " + date_of(start + day) + " ends it";
  // Gives the lowest and highest missing bit: missing bits 3 to 5 give first 3 and last 5, named
  // as the steps ending at 04:00 to 06:00.
  const int first = std::countr_zero(missing), last = 31 - std::countl_zero(missing);
  const auto end_of = [&](int h) { return format_instant(start + (h + 1) * hour); };
  // The missing bits form one run when their count equals their span. Bits 3 and 5 give a count of
  // 2 against a span of 3, so they are two runs, and only the count and the first are named.
  const bool one_run = std::popcount(missing) == last - first + 1;
  if (!one_run) return text + std::to_string(24 - present) + " steps are missing, the first ending at " + end_of(first);
  if (first == last) return text + "the step ending at " + end_of(first) + " is missing";
  return text + "the steps ending at " + end_of(first) + " to " + end_of(last) + " are missing";
}

}  // namespace

void DayCoverage::add(std::int64_t stamp) {
  // An hour counts in the day in which it begins. The stamp 2018-02-01 00:00, less an hour, falls
  // on 2018-01-31 and sets bit 23; a stamp at 01:00 sets bit 0.
  const std::int64_t start = day_start_of(stamp - hour);
  // Stamps come in increasing order, so a new start means the previous day has all the frames it
  // will get, and it is judged now.
  if (current_ && current_->start != start) close(*current_);
  if (!current_ || current_->start != start) current_ = Day{start, 0};
  current_->hours |= 1u << ((stamp - hour - start) / hour);
}

void DayCoverage::close(const Day& d) {
  // Whole days leave no trace. The first incomplete day is kept once, and the last is overwritten
  // by each later one.
  if (d.hours == 0xffffffu) return;
  if (!first_incomplete_) first_incomplete_ = d;
  last_incomplete_ = d;
  ++incomplete_;
}

std::string DayCoverage::describe() const {
  // A copy is closed so that describe stays const and later add calls still extend the open day.
  DayCoverage all = *this;
  if (all.current_) all.close(*all.current_);
  if (all.incomplete_ == 0) return {};
  std::string text = ", " + count_text(all.incomplete_, "day", "days") + " with fewer than 24 hourly frames";
  // When there are several days, only the first and the last are described; those between are only
  // counted.
  if (all.incomplete_ == 1)
    return text + ": " + describe_day(all.first_incomplete_->start, all.first_incomplete_->hours);
  return text +
         ", the first and the last: " + describe_day(all.first_incomplete_->start, all.first_incomplete_->hours) +
         "; " + describe_day(all.last_incomplete_->start, all.last_incomplete_->hours);
}

std::string conversion_summary(const FramePlan& plan, const ConversionFacts& facts) {
  std::string what = std::to_string(plan.written()) + " frames of " + std::to_string(facts.cols) + " x " +
                     std::to_string(facts.rows) + " cells from " + facts.variable;
  // 3600 / step_seconds is the number of steps summed into each frame, e.g. 4 for steps of 900
  // seconds.
  if (plan.kind == FramePlan::Kind::sub_hourly)
    what += " (each the sum of " + std::to_string(3600 / plan.step_seconds) + " steps of " +
            describe_length(plan.step_seconds) + ")";
  if (facts.meaning.running_totals) {
    what += " (amounts of the running totals, which start again at " + describe_hours(facts.meaning.restart_hours);
    if (!facts.meaning.how.empty()) what += ", " + facts.meaning.how;
    what += ")";
  } else if (plan.kind == FramePlan::Kind::hourly && facts.meaning.from_values) {
    what += " (amounts per hour, " + facts.meaning.how + ")";
  }
  if (!facts.single_step_how.empty())
    what += " (one step of " + describe_length(plan.step_seconds) + ": " + facts.single_step_how + ")";
  what += ", " + format_instant(plan.first_stamp()) + " to " + format_instant(plan.last_stamp());
  // For example, day_start_hour 6 reads "days from 6:00 to 6:00 UTC (6 hours after vrenk's days,
  // ...)".
  if (plan.kind == FramePlan::Kind::daily && plan.day_start_hour != 0)
    what += ", days from " + std::to_string(plan.day_start_hour) + ":00 to " + std::to_string(plan.day_start_hour) +
            ":00 UTC (" + count_text(static_cast<std::size_t>(plan.day_start_hour), "hour", "hours") +
            " after vrenk's days, which begin at 00:00)";
  // Gaps are counted in days for a daily plan and in hours otherwise, sub-hourly plans included.
  if (plan.missing_steps > 0)
    what += ", " +
            count_text(plan.missing_steps, plan.kind == FramePlan::Kind::daily ? "day" : "hour",
                       plan.kind == FramePlan::Kind::daily ? "days" : "hours") +
            " missing between them (not written), the first " + format_instant(plan.first_missing);
  // Only a single step left out at the start gets its own wording. Any other count, including a
  // single step left out after a gap, takes the plural text.
  if (plan.left_out == 1 && plan.left_out_at_start)
    what += ", the step ending at " + format_instant(plan.first_left_out) +
            " left out (its running total began before the file)";
  else if (plan.left_out > 0)
    what += ", " + count_text(plan.left_out, "step", "steps") +
            " left out (their running totals began before the file or a gap), the first ending at " +
            format_instant(plan.first_left_out);
  // incomplete_days is either empty or already begins with ", ".
  what += facts.incomplete_days;
  what += ", values with " + facts.layout + ", " + std::to_string(facts.missing) + " missing values written as 0";
  if (facts.outside_valid > 0) what += " (" + std::to_string(facts.outside_valid) + " of them outside the valid range)";
  if (facts.negative > 0) what += ", " + count_text(facts.negative, "value below 0 kept", "values below 0 kept");
  if (facts.rounded_falls > 0)
    what += ", " + count_text(facts.rounded_falls, "fall", "falls") +
            " of a running total within its rounding as stored written as 0";
  return what;
}

}  // namespace vrenk::convert
