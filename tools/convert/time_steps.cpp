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
  const double seconds = std::nearbyint(value * units.seconds_per_unit);
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) return std::nullopt;
  return units.origin + static_cast<std::int64_t>(seconds);
}

}  // namespace

std::vector<TimeStep> time_steps(const NetcdfFile& nc, int time_dim, std::optional<std::int64_t> start,
                                 std::optional<std::int64_t> end) {
  const std::string dim_name = nc.dimension_name(time_dim);
  const int var = nc.find_variable(dim_name);
  const std::string where = nc.path() + ": time coordinate " + dim_name;
  const std::string units_text = nc.text_attribute(var, "units").value_or("");
  std::string error;
  const std::optional<TimeAxisUnits> units = parse_time_units(units_text, error);
  if (!units) throw ConvertError(where + ": units \"" + units_text + "\": " + error);
  const std::string calendar = nc.text_attribute(var, "calendar").value_or("");
  if (!is_standard_calendar(calendar))
    throw ConvertError(where + ": calendar \"" + calendar + "\": expected standard, gregorian or proleptic_gregorian");

  const std::vector<double> values = nc.read_axis(var);
  std::vector<double> bounds;
  if (const auto bounds_name = nc.text_attribute(var, "bounds")) {
    const int bounds_var = nc.find_variable(*bounds_name);
    if (bounds_var < 0) throw ConvertError(where + ": its bounds variable \"" + *bounds_name + "\" does not exist");
    bounds = nc.read_axis(bounds_var);
    if (bounds.size() != 2 * values.size())
      throw ConvertError(where + ": its bounds " + *bounds_name + " do not hold two values per time step");
  }

  std::vector<TimeStep> steps;
  std::optional<std::int64_t> previous;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string step_name = where + ": step " + std::to_string(i + 1);
    TimeStep step;
    step.index = i;
    if (!bounds.empty()) {
      const auto low = instant(*units, bounds[2 * i]);
      const auto high = instant(*units, bounds[2 * i + 1]);
      if (!low || !high) throw ConvertError(step_name + ": its bounds are not valid times");
      step.step_seconds = static_cast<double>(*high - *low);
      if (*high - *low == 3600)
        step.stamp = *high;
      else if (*high - *low == 86400)
        step.stamp = *low + 3600;
      else
        throw ConvertError(step_name + " covers " + format_instant(*low) + " to " + format_instant(*high) +
                           ": expected an hour or a day, the frames vrenk reads");
    } else {
      const auto at = instant(*units, values[i]);
      if (!at) throw ConvertError(step_name + ": " + std::to_string(values[i]) + " is not a valid time");
      step.stamp = *at;
      // Without bounds a step lasts until the next one (the last as long as the one before).
      if (values.size() > 1) {
        const std::size_t j = i + 1 < values.size() ? i + 1 : i - 1;
        const auto other = instant(*units, values[j]);
        if (other) step.step_seconds = std::fabs(static_cast<double>(*other - *at));
      }
    }
    if (!stamp_of(step.stamp))
      throw ConvertError(step_name + " falls at " + format_instant(step.stamp) +
                         ": expected a whole hour, the only stamps an r2c frame holds");
    if (previous && step.stamp <= *previous)
      throw ConvertError(step_name + " falls at " + format_instant(step.stamp) +
                         ", not after the step before it: expected increasing times");
    previous = step.stamp;
    if ((start && step.stamp < *start) || (end && step.stamp > *end)) continue;
    steps.push_back(step);
  }
  return steps;
}

}  // namespace vrenk::convert
