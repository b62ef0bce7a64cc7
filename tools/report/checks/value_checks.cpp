// The values' lines of the checklist: no negative or missing-code input value, no output value written as
// asterisks.
#include <cmath>
#include <cstdio>

#include "checks/check_lines.hpp"
#include "checks/check_text.hpp"
#include "common/file_paths.hpp"
#include "figures/text_format.hpp"
#include "project/frame_hours.hpp"

namespace vrenk::report {

namespace {

// NaN is spelled out here, so exact_number is only given a number.
std::string value_text(float value) {
  if (std::isnan(value)) return "NaN";
  return exact_number(value);
}

}  // namespace

// Every daily and hourly input of every event adds its frames to the count for the green text.
// Each input that has a value below 0 adds one sentence and turns the line red.
CheckLine negative_values_check(const SeasonReport& report, const SeasonSummary&) {
  CheckLine line{"negative_values", "No negative or missing-code value in the inputs", CheckState::green, {}, {}};
  std::int64_t frames = 0;
  bool codes = false;
  for (const EventInfo& e : report.events)
    for (const InputRecord* f : {&e.daily, &e.hourly}) {
      frames += f->frames_read;
      const NegativeValues& n = f->negative;
      if (n.count == 0) continue;
      worsen(line, CheckState::red);
      // Notes whether any input held missing-value codes. That decides which of the two pieces of
      // advice is given.
      codes = codes || n.missing_codes > 0;
      std::string text = event_prefix(report, e) + f->name + ": " + count_of(n.count, "value") + " below 0";
      // The wording depends on the codes: all of the values, some of them, or none, in which case
      // nothing is added.
      if (n.missing_codes == n.count)
        text += n.count == 1 ? " (a missing-value code)" : " (missing-value codes)";
      else if (n.missing_codes > 0)
        text += " (" + std::to_string(n.missing_codes) + " of them missing-value codes)";
      // Gives the smallest value and where the first one lies: frame number, stamp, row and column
      // as the input record keeps them.
      text += ", the smallest " + value_text(n.smallest) + "; the first, " + value_text(n.first_value) + ", in frame " +
              std::to_string(n.first_frame) + " (" + stamp_text(n.first_stamp) + "), row " +
              std::to_string(n.first_row) + ", column " + std::to_string(n.first_col) + ".";
      add(line.figure, text);
    }
  // The green text counts the frames read from both inputs over all events.
  if (line.state == CheckState::green) {
    line.figure = "No value below 0 in the " + count_of(frames, "input frame") + " read.";
  } else {
    line.what_to_do = codes ? "Replace the missing-value codes before the merge (by 0, or by values filled in from "
                              "neighbouring gauges): vrenk takes -999 as a value like any other, so a daily -999 "
                              "under hourly rain makes the merged hours negative."
                            : "Find out where the negative values come from (a conversion or an interpolation) and "
                              "correct the inputs: the merge scales them like rain.";
  }
  return line;
}

CheckLine asterisks_check(const SeasonReport& report, const SeasonSummary&) {
  CheckLine line{"asterisks", "No output value written as asterisks", CheckState::green, {}, {}};
  // Only the merged output of each event is checked. Each output with asterisks adds one sentence
  // with the place of its first asterisk.
  for (const EventInfo& e : report.events) {
    const OutputRecord& m = e.merged;
    if (m.asterisks == 0) continue;
    worsen(line, CheckState::red);
    add(line.figure, event_prefix(report, e) + count_of(m.asterisks, "value") + " of " + m.read_name +
                         " written as asterisks; the first in frame " + std::to_string(m.asterisk_frame) + " (" +
                         stamp_text(m.asterisk_stamp) + "), row " + std::to_string(m.asterisk_row) + ", column " +
                         std::to_string(m.asterisk_col) + ".");
  }
  if (line.state == CheckState::green) {
    line.figure = "Every output value read fits its field.";
  } else {
    // The advice covers every red case alike, with no look at which cause applies.
    line.what_to_do =
        "Values from 1000 up and from -100 down do not fit the output's 6 columns: check the inputs' "
        "units, the :rainconvfactor and missing-value codes. Neither the model nor vrenk can read "
        "such a file.";
  }
  return line;
}

}  // namespace vrenk::report
