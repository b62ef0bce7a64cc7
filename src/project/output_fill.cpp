/*
 * Recognises a ":FillDry" header keyword in any case and checks that its value names a fill
 * method. output_fill scans the header's keywords in order and stops at the first fault, so a
 * repeated line is reported even when both values are valid.
 */
#include "project/output_fill.hpp"

#include <algorithm>

namespace vrenk::project {

namespace {

bool is_fill_dry_keyword(std::string_view name) {
  constexpr std::string_view keyword = ":filldry";
  // Only ASCII capitals are lowered, and only on the header's side, so ":FillDry" and ":FILLDRY"
  // both match.
  return name.size() == keyword.size() && std::equal(name.begin(), name.end(), keyword.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
         });
}

bool digits(std::string_view d) {
  return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool is_fill_method(std::string_view text) {
  if (text == "none" || text == "uniform" || text == "neighbours") return true;
  constexpr std::string_view prefix = "neighbours:";
  // substr from 0 never throws; a shorter text gives a shorter view that cannot equal the prefix.
  if (text.substr(0, prefix.size()) != prefix) return false;
  text.remove_prefix(prefix.size());
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  // Example: "neighbours:2.5" passes; "neighbours:2.", "neighbours:.5" and "neighbours:1.2.3"
  // fail, because the part after the point is empty or holds a second point.
  return digits(whole) && (point == std::string_view::npos || digits(text.substr(point + 1)));
}

OutputFill output_fill(const r2c::Header& header) {
  OutputFill fill;
  bool seen = false;
  for (const r2c::Keyword& keyword : header.keywords) {
    if (!is_fill_dry_keyword(keyword.name)) continue;
    // A first line with an unknown value has already returned, so "repeated" means the first line
    // was valid.
    if (seen) return OutputFill{OutputFill::kind::repeated, keyword.name, keyword.value};
    seen = true;
    if (!is_fill_method(keyword.value)) return OutputFill{OutputFill::kind::unknown, keyword.name, keyword.value};
    fill = OutputFill{keyword.value == "none" ? OutputFill::kind::none : OutputFill::kind::named, keyword.name,
                      keyword.value};
  }
  return fill;
}

}  // namespace vrenk::project
