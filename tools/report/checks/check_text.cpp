/*
 * Formatting and state helpers shared by the checklist's lines: amounts and hours as text, states
 * that only move toward red, sentences joined by single blanks, and an event's hours turned into
 * dates from the day rows.
 */
#include "checks/check_text.hpp"

#include <cstdio>

#include "figures/text_format.hpp"

namespace vrenk::report {

std::string mm(double value) { return rounded(value, 2) + " mm"; }

std::string hour_text(std::int32_t hour) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:00", static_cast<int>(hour));
  return text;
}

void worsen(CheckLine& line, CheckState state) {
  // Compares by the enum's order green, amber, red, so a line's state can only grow worse.
  if (static_cast<int>(state) > static_cast<int>(line.state)) line.state = state;
}

void add(std::string& text, const std::string& sentence) {
  if (sentence.empty()) return;
  if (!text.empty()) text += ' ';
  text += sentence;
}

void add_once(std::string& text, const std::string& sentence) {
  if (text.find(sentence) == std::string::npos) add(text, sentence);
}

std::string event_prefix(const SeasonReport& report, const EventInfo& e) {
  return report.events_in_chain > 1 ? "Event " + std::to_string(e.id) + ": " : std::string();
}

std::string model_hour_text(const SeasonReport& report, std::int32_t event, std::int32_t hour) {
  for (const EventInfo& e : report.events) {
    if (e.id != event || hour < 1) continue;
    // Hour 25 of an event whose first day row is 3 gives index 3 + 24/24 = 4 and slot 24 % 24 + 1
    // = 1; an unknown event, a hour below 1 or a row past the days falls back to the bare hour.
    const std::size_t index = e.first_day + static_cast<std::size_t>((hour - 1) / 24);
    if (index >= report.days.size()) break;
    const std::int32_t slot = (hour - 1) % 24 + 1;
    return "hour " + std::to_string(hour) + " (" + iso_date(report.days[index].date) + ", hour " +
           std::to_string(slot) + " of the day)";
  }
  return "hour " + std::to_string(hour);
}

}  // namespace vrenk::report
