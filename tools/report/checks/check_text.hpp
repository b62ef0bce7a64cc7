#pragma once
// What the checklist's lines share: states that only worsen, sentences joined (advice said
// once), and the names the lines give events, hours and amounts.
#include <cstdint>
#include <string>

#include "checks/checklist.hpp"

namespace vrenk::report {

/// "1.25 mm".
std::string mm(double value);
/// "01:00".
std::string hour_text(std::int32_t hour);
/// Makes the line's state `state` where that is worse.
void worsen(CheckLine& line, CheckState state);
/// Sentences joined by blanks.
void add(std::string& text, const std::string& sentence);
/// The same, for advice: what both files or several events need is said once.
void add_once(std::string& text, const std::string& sentence);
/// "Event 2: " in a chain of events, else nothing.
std::string event_prefix(const SeasonReport& report, const EventInfo& e);
/// The date and hour of day of an event's hour, from the day rows: "hour 25 (2018-01-02,
/// hour 1 of the day)".
std::string model_hour_text(const SeasonReport& report, std::int32_t event, std::int32_t hour);

}  // namespace vrenk::report
