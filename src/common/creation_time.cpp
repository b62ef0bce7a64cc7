/*
 * Turns a SOURCE_DATE_EPOCH text into a UTC calendar time; any text that is not plain digits, or
 * lies past the end of year 9999, gives nullopt.
 */
#include "common/creation_time.hpp"

#include <charconv>
#include <cstdint>

namespace vrenk {

std::optional<std::tm> utc_time_of_epoch(std::string_view seconds) {
  // 9999-12-31 23:59:59 UTC.
  constexpr std::int64_t last_second = 253402300799;
  // A sign, blank or empty text is refused before from_chars, which would otherwise accept a
  // leading minus.
  if (seconds.empty() || seconds.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), count);
  // A count too large for 64 bits fails in from_chars; 253402300800 converts, but it is one second
  // past the last and is refused.
  if (error != std::errc{} || end != seconds.data() + seconds.size() || count > last_second) return std::nullopt;
  const auto instant = static_cast<std::time_t>(count);
  std::tm utc{};
  if (gmtime_r(&instant, &utc) == nullptr) return std::nullopt;
  return utc;
}

}  // namespace vrenk
