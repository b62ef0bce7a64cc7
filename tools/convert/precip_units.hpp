#pragma once
// Units of precipitation as products write them, and the factor that turns a value into
// millimetres over one time step.
#include <optional>
#include <string>
#include <string_view>

namespace vrenk::convert {

/// What a unit says: an amount per time step, or a rate to be multiplied by the step.
struct PrecipUnit {
  double to_mm = 1;         // millimetres per unit of amount (1 for mm and kg m-2, 1000 for m)
  double rate_seconds = 0;  // 0 for an amount; 1 per second, 3600 per hour, 86400 per day
};

/// Parses "mm", "m", "kg m-2" (also "kg/m2", "kg m**-2", "kg.m-2") and those per second
/// per hour or per day ("mm/h", "mm h-1", "kg m-2 s-1", "m s**-1", ...). `std::nullopt` for any other.
std::optional<PrecipUnit> parse_precip_unit(std::string_view text);

/// The factor to millimetres for a step of `step_seconds`.
inline double mm_factor(const PrecipUnit& unit, double step_seconds) {
  return unit.rate_seconds > 0 ? unit.to_mm * step_seconds / unit.rate_seconds : unit.to_mm;
}

}  // namespace vrenk::convert
