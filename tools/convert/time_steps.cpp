/*
 * Reads a NetCDF grid's time coordinate as SourceSteps. read_time_steps parses the coordinate's
 * "units" and "calendar" and reads its values and any bounds variable. It turns each value into
 * whole seconds since 1970. It rejects values that are not valid times, bounds that enclose no
 * time, julian dates outside the span where they equal standard ones, and times that do not
 * increase. time_coordinate_where gives the prefix of every such message.
 */
#include "time_steps.hpp"

#include <cmath>
#include <string>

#include "cf_time.hpp"
#include "convert_error.hpp"

namespace vrenk::convert {

namespace {

// An instant from a coordinate value, to the nearest second (values in days or hours
// stored as reals are not exact multiples).
std::optional<std::int64_t> instant(const TimeAxisUnits& units, double value) {
  // Worked example: the value 1.5 with 86400 seconds per unit gives 129600 s, rounded to the
  // nearest second.
  const double seconds = std::nearbyint(value * units.seconds_per_unit);
  // NaN, infinities and magnitudes beyond 1e15 s are refused, which keeps the cast to int64 in
  // range.
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) return std::nullopt;
  return units.origin + static_cast<std::int64_t>(seconds);
}

std::pair<NetcdfGroup, int> time_coordinate(const NetcdfGrid& grid) {
  // Dereferences find_coordinate's result, so the grid must have a coordinate variable for its
  // time dimension.
  return *grid.group.find_coordinate(grid.time_dim);
}

}  // namespace

std::string time_coordinate_where(const NetcdfGrid& grid) {
  const auto [g, var] = time_coordinate(grid);
  return g.path() + ": time coordinate " + g.variable_name(var);
}

std::vector<SourceStep> read_time_steps(const NetcdfGrid& grid, std::size_t file) {
  const auto [g, var] = time_coordinate(grid);
  const std::string where = time_coordinate_where(grid);
  const std::string units_text = g.text_attribute(var, "units").value_or("");
  std::string error;
  const std::optional<TimeAxisUnits> units = parse_time_units(units_text, error);
  if (!units) throw ConvertError(where + ": units \"" + units_text + "\": " + error);
  const std::string calendar = g.text_attribute(var, "calendar").value_or("");
  const bool julian = is_julian_calendar(calendar);
  if (!is_standard_calendar(calendar) && !julian)
    throw ConvertError(where + ": calendar \"" + calendar +
                       "\": expected standard, gregorian, proleptic_gregorian or julian");
  // Julian dates are read as standard ones where the two calendars agree; an instant
  // outside that span (the reference date included) would be some days off.
  const std::string relabel = "ncatted -a calendar," + g.variable_name(var) + ",o,c,standard " + g.path();
  const auto check_julian = [&](std::int64_t instant, const std::string& what) {
    // Standard calendars pass every instant; julian ones pass only within
    // [julian_as_standard_from, julian_as_standard_until).
    if (!julian || (instant >= julian_as_standard_from && instant < julian_as_standard_until)) return;
    throw ConvertError(where + ": calendar \"julian\": " + what + " " + format_instant(instant) +
                       " lies outside 1900-03-01 to 2100-02-28, where julian and standard dates are the same: expected "
                       "times within it (if the dates are standard ones labelled julian, set the calendar: " +
                       relabel + ")");
  };
  // The reference date is checked before any value, because every value is an offset from it.
  check_julian(units->origin, "its reference date");

  const std::vector<double> values = g.read_axis(var);
  std::vector<double> bounds;
  if (const auto bounds_name = g.text_attribute(var, "bounds")) {
    const int bounds_var = g.find_variable(*bounds_name);
    if (bounds_var < 0) throw ConvertError(where + ": its bounds variable \"" + *bounds_name + "\" does not exist");
    bounds = g.read_axis(bounds_var);
    // Bounds are read as one flat list, so an [n, 2] variable gives 2n values; any other count is
    // rejected.
    if (bounds.size() != 2 * values.size())
      throw ConvertError(where + ": its bounds " + *bounds_name + " do not hold two values per time step");
  }

  std::vector<SourceStep> steps(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string step_name = where + ": step " + std::to_string(i + 1);
    SourceStep& step = steps[i];
    step.file = file;
    step.index = i;
    const auto at = instant(*units, values[i]);
    if (!at) throw ConvertError(step_name + ": " + std::to_string(values[i]) + " is not a valid time");
    step.at = *at;
    check_julian(step.at, "step " + std::to_string(i + 1) + " at");
    if (!bounds.empty()) {
      const auto low = instant(*units, bounds[2 * i]);
      const auto high = instant(*units, bounds[2 * i + 1]);
      if (!low || !high) throw ConvertError(step_name + ": its bounds are not valid times");
      // Bounds may be stored high value first; min and max put them in order.
      step.low = std::min(*low, *high);
      step.high = std::max(*low, *high);
      step.bounded = true;
      check_julian(step.low, "the bounds of step " + std::to_string(i + 1) + " begin at");
      check_julian(step.high, "the bounds of step " + std::to_string(i + 1) + " end at");
      // Bounds that are equal once rounded to the second are refused.
      if (step.low == step.high)
        throw ConvertError(step_name + ": its bounds " + format_instant(step.low) + " to " + format_instant(step.high) +
                           " enclose no time");
    }
    // Each step must be strictly later than the one before it, so equal times fail too.
    if (i > 0 && step.at <= steps[i - 1].at)
      throw ConvertError(step_name + " falls at " + format_instant(step.at) +
                         ", not after the step before it: expected increasing times");
  }
  return steps;
}

}  // namespace vrenk::convert
