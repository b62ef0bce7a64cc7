#include "reading/hyetographs.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "common/file_paths.hpp"
#include "figures/text_format.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::report {

namespace {

// What a frame of a file is needed for: the value at `cell` goes to an hour of a hyetograph.
struct Need {
  std::size_t hyetograph = 0;
  std::size_t hour = 0;  // for the hourly input: the hour's index; the output matches by stamp
};

// Reads the frames numbered in `needs` (in file order, from 1) and hands each to `take`; the
// frames between are passed over without their values being read.
template <typename Take>
void read_frames(const std::string& name, std::int32_t rows, std::int32_t cols,
                 const std::multimap<std::int64_t, Need>& needs, Take take) {
  if (needs.empty() || rows <= 0 || cols <= 0) return;
  r2c::ReadOptions options;
  options.name = name;
  options.threads = false;  // a few frames here and there: nothing to read ahead
  options.asterisks_as_nan = true;
  r2c::Reader reader = r2c::Reader::open(native_path(name), options);
  try {
    for (auto it = needs.begin(); it != needs.end();) {
      const std::int64_t number = it->first;
      reader.seek(number);
      const std::optional<r2c::Frame> frame = reader.next();
      if (!frame) return;
      for (; it != needs.end() && it->first == number; ++it) take(it->second, frame->stamp, *frame);
    }
  } catch (const r2c::error&) {
    // A frame that cannot be read ends the hours drawn from the file: the first pass told of it.
  }
}

float value_at(const r2c::Frame& frame, std::size_t cell, std::int32_t run_cols) {
  const auto row = static_cast<std::int32_t>(cell / static_cast<std::size_t>(run_cols)) + 1;
  const auto col = static_cast<std::int32_t>(cell % static_cast<std::size_t>(run_cols)) + 1;
  if (row > frame.rows || col > frame.cols) return 0.0f;  // beyond the file's grid: 0, as the merge reads it
  return frame.row(row)[col - 1];
}

std::string cell_text(const SeasonReport& report, std::size_t cell) {
  return "row " + std::to_string(cell / static_cast<std::size_t>(report.cols) + 1) + ", column " +
         std::to_string(cell % static_cast<std::size_t>(report.cols) + 1);
}

}  // namespace

void read_hyetographs(SeasonReport& report) {
  report.hyetographs.clear();
  if (report.cell_count() == 0) return;
  const WorstCells& w = report.worst;
  const auto date = [&](std::size_t day) { return iso_date(report.days[day].date); };
  const auto add = [&](const WorstCellDay& at, const std::string& why) -> Hyetograph* {
    if (!at.found() || at.day >= report.days.size()) return nullptr;
    for (Hyetograph& h : report.hyetographs)
      if (h.cell == at.cell && h.day == at.day) return &h;  // one picture serves both
    report.hyetographs.push_back(Hyetograph{why + " (" + cell_text(report, at.cell) + ")", at.cell, at.day, {}, 0, {}});
    return &report.hyetographs.back();
  };
  if (report.chosen_cell)
    add(w.chosen, "The cell asked for with --cell: its largest hourly value, " + rounded(w.chosen.value, 2) +
                      " mm, on " + (w.chosen.found() ? date(w.chosen.day) : std::string()));
  if (Hyetograph* h = add(w.undistributed, "Largest undistributed amount: " + rounded(w.undistributed.value, 2) +
                                               " mm of gauge rain on " +
                                               (w.undistributed.found() ? date(w.undistributed.day) : std::string()) +
                                               " with no hourly rain to spread it over")) {
    // The cell has no hourly rain that day, so its chart has no bar of that day: the amount
    // that was lost is drawn instead.
    h->gauge_lost = w.undistributed.value;
    h->gauge_stamp = report.days[w.undistributed.day].daily_stamp;
  }
  add(w.ratio, "Most extreme ratio daily/hourly: " +
                   (w.ratio.found() ? rounded(w.ratio.shown, 2) + " on " + date(w.ratio.day) : std::string()));
  add(w.removed, "Largest hourly rain removed: " + rounded(w.removed.value, 2) + " mm on " +
                     (w.removed.found() ? date(w.removed.day) : std::string()) + ", scaled to 0 by a daily 0");
  if (report.hyetographs.empty())
    add(w.wettest, "The wettest cell-day of the hourly input: " + rounded(w.wettest.value, 2) + " mm on " +
                       (w.wettest.found() ? date(w.wettest.day) : std::string()));

  for (const EventInfo& e : report.events) {
    std::multimap<std::int64_t, Need> hourly_needs;
    std::multimap<std::int64_t, Need> output_needs;
    for (std::size_t k = 0; k < report.hyetographs.size(); ++k) {
      Hyetograph& h = report.hyetographs[k];
      if (h.day < e.first_day || h.day >= e.first_day + e.day_count) continue;
      const std::size_t from = std::max(e.first_day, h.day == 0 ? 0 : h.day - 1);
      const std::size_t to = std::min(e.first_day + e.day_count - 1, h.day + 1);
      for (std::size_t d = from; d <= to; ++d) {
        const DayRecord& day = report.days[d];
        if (!day.has_figures() || day.hourly_first_frame == 0) continue;
        for (std::int32_t f = 0; f < day.hourly_frames; ++f) {
          hourly_needs.emplace(day.hourly_first_frame + f, Need{k, h.hours.size()});
          h.hours.push_back(HyetographHour{});
        }
        if (day.output_first_frame > 0 && day.output_known())
          for (std::int32_t f = 0; f < day.output_frames; ++f)
            output_needs.emplace(day.output_first_frame + f, Need{k, 0});
      }
    }
    read_frames(e.hourly.name, e.hourly.rows, e.hourly.cols, hourly_needs,
                [&](const Need& need, const FrameStamp& stamp, const r2c::Frame& grid) {
                  Hyetograph& h = report.hyetographs[need.hyetograph];
                  h.hours[need.hour].stamp = stamp;
                  h.hours[need.hour].hourly = value_at(grid, h.cell, report.cols);
                });
    read_frames(e.merged.read_name, e.merged.rows, e.merged.cols, output_needs,
                [&](const Need& need, const FrameStamp& stamp, const r2c::Frame& grid) {
                  Hyetograph& h = report.hyetographs[need.hyetograph];
                  for (HyetographHour& hour : h.hours)
                    if (hour.stamp == stamp && !hour.has_output) {
                      hour.output = value_at(grid, h.cell, report.cols);
                      hour.has_output = true;
                      break;
                    }
                });
  }
}

}  // namespace vrenk::report
