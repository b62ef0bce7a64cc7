#pragma once
// The time written as an output's :CreationDate when a run must be reproducible: the
// SOURCE_DATE_EPOCH convention of reproducible builds, a count of seconds since
// 1970-01-01 00:00:00 UTC.
#include <ctime>
#include <optional>
#include <string_view>

namespace vrenk {

/// The UTC calendar time of `seconds`, a whole number of seconds since 1970-01-01 00:00:00
/// UTC written with digits only, up to the end of the year 9999 (the header's date has four
/// year digits); nullopt for any other text.
std::optional<std::tm> utc_time_of_epoch(std::string_view seconds);

}  // namespace vrenk
