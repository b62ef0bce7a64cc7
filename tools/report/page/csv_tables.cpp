/*
 * Writes the report's CSV tables: the per-day balance, the per-cell season totals and the one-row
 * project summary, plus helpers that quote a field and split a line. Each writer emits its header
 * first, then rows built from SeasonReport fields through exact_number, iso_date and coordinate. A
 * figure that is not known is written as an empty field rather than 0. Grid means divide sums by
 * report.cell_count(), and an empty grid gives empty fields instead of a division by zero. A
 * summary row lines up with summary_header only while the checklist holds one line per id, in the
 * order of checklist_ids().
 */
#include "page/csv_tables.hpp"

#include <algorithm>
#include <ostream>

#include "figures/text_format.hpp"

namespace vrenk::report {

// Text with no comma, quote, CR or LF comes back unchanged. Any other text is wrapped in quotes
// with each quote doubled, so a"b,c becomes "a""b,c".
std::string csv_field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Starts with one empty field, so an empty line gives one empty field and "a," gives "a" and "". A
// quote outside a quoted run opens quoting anywhere in a field. A CR is dropped only outside
// quotes; inside quotes it is kept. Example: x,"a,""b" splits into x and a,"b.
std::vector<std::string> csv_fields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes, a doubled quote stands for one literal quote, and the index skips its
      // second character. A single quote closes the run.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c != '\r') {
      fields.back() += c;
    }
  }
  return fields;
}

// Gives the text written in the day table's output column.
const char* output_state_name(DayOutput output) {
  switch (output) {
    case DayOutput::ok:
      return "ok";
    case DayOutput::missing:
      return "missing";
    case DayOutput::truncated:
      return "truncated";
    case DayOutput::not_read:
      return "not_read";
  }
  // This is reached only by a value outside the four enumerators, which then reads as "ok".
  return "ok";
}

void write_daily_balance(std::ostream& out, const SeasonReport& report) {
  out << "event,day,date,daily_frames,hourly_frames,output_frames,output,"
         "daily_mean_mm,hourly_mean_mm,output_mean_mm,daily_sum_mm,hourly_sum_mm,output_sum_mm,"
         "undistributed_mean_mm,undistributed_sum_mm,undistributed_share,undistributed_cells,removed_cells,"
         "ratio_cells,ratio_median,ratio_p95,ratio_max,ratio_outside_0.5_1.5,ratio_outside_0.2_2.0,"
         "max_day_sum_difference_mm,removed_sum_mm,removed_mean_mm,negative_daily_cells,undistributed_max_mm,"
         "output_asterisks,filled_sum_mm,filled_cells\n";
  // The cell count is a double so the mean divides in floating point. With zero cells the lambda
  // yields an empty field.
  const auto cells = static_cast<double>(report.cell_count());
  const auto mean = [&](double sum) { return cells > 0 ? exact_number(sum / cells) : std::string(); };
  for (const DayRecord& d : report.days) {
    out << d.event << ',' << d.day << ',' << iso_date(d.date) << ',' << d.daily_frames << ',' << d.hourly_frames << ','
        << d.output_frames << ',' << output_state_name(d.output) << ',';
    if (!d.has_figures()) {
      // The run stopped before this day: nothing of it is known.
      out << ",,,,,,,,,,,,,,,,,,,,,,,,\n";
      continue;
    }
    // The output mean, the output sum and max_day_sum_difference are left blank unless the day's
    // output is known. The ratio median, p95 and max are left blank when no cell had a ratio,
    // rather than showing 0.
    const bool output_known = d.output_known();
    const bool has_ratios = d.ratio_cells > 0;
    out << mean(d.daily_total) << ',' << mean(d.hourly_total) << ',' << (output_known ? mean(d.output_total) : "")
        << ',';
    out << exact_number(d.daily_total) << ',' << exact_number(d.hourly_total) << ','
        << (output_known ? exact_number(d.output_total) : "") << ',';
    // undistributed_share is a fraction of the positive daily rain, not a percent: 2 mm lost of 8
    // mm gives 0.25. It is blank when the day had no positive daily rain.
    out << mean(d.undistributed) << ',' << exact_number(d.undistributed) << ','
        << (d.daily_positive_total > 0 ? exact_number(d.undistributed / d.daily_positive_total) : "") << ','
        << d.undistributed_cells << ',' << d.removed_cells << ',';
    // The cell counts are written even when there are no ratios, so they read 0 rather than blank.
    out << d.ratio_cells << ',' << (has_ratios ? exact_number(d.ratio_median) : "") << ','
        << (has_ratios ? exact_number(d.ratio_p95) : "") << ',' << (has_ratios ? exact_number(d.ratio_max) : "") << ','
        << d.outside_05_15 << ',' << d.outside_02_20 << ',' << (output_known ? exact_number(d.max_difference) : "")
        << ',';
    out << exact_number(d.removed) << ',' << mean(d.removed) << ',' << d.negative_daily_cells << ','
        << exact_number(d.undistributed_max) << ',' << d.output_asterisks << ',' << exact_number(d.filled) << ','
        << d.filled_cells << '\n';
  }
}

// Writes one row per cell, row by row and then column by column. The index i = (row-1)*cols +
// (col-1) means every CellTotals vector must hold rows*cols values. With 3 columns, row 2 column 1
// gives i = 3.
void write_cells(std::ostream& out, const SeasonReport& report) {
  out << "row,column,x,y,daily_total_mm,hourly_total_mm,output_total_mm,undistributed_mm,days_undistributed,"
         "days_ratio_outside_0.5_1.5,days_ratio_outside_0.2_2.0,removed_mm,days_removed,hourly_peak_mm,"
         "output_peak_mm,filled_mm\n";
  const GridDefinition& grid = report.grid;
  const CellTotals& t = report.cells;
  // Cell centres lie half a cell in from the origin: one digit more than the grid's own.
  const int x_decimals = std::min(9, std::max(decimals_of(grid.xorigin), decimals_of(grid.xdelta)) + 1);
  const int y_decimals = std::min(9, std::max(decimals_of(grid.yorigin), decimals_of(grid.ydelta)) + 1);
  for (std::int32_t row = 1; row <= report.rows; ++row) {
    // Row 1 is the frame's first data row, whose cells lie half a cell above the origin.
    const double y = static_cast<double>(grid.yorigin) + (row - 0.5) * static_cast<double>(grid.ydelta);
    for (std::int32_t col = 1; col <= report.cols; ++col) {
      const double x = static_cast<double>(grid.xorigin) + (col - 0.5) * static_cast<double>(grid.xdelta);
      // The row and column are widened to size_t before multiplying, so a large grid's index
      // cannot overflow int32.
      const std::size_t i =
          static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(report.cols) + static_cast<std::size_t>(col - 1);
      out << row << ',' << col << ',' << coordinate(x, x_decimals) << ',' << coordinate(y, y_decimals) << ','
          << exact_number(t.daily[i]) << ',' << exact_number(t.hourly[i]) << ',' << exact_number(t.output[i]) << ','
          << exact_number(t.undistributed[i]) << ',' << t.days_undistributed[i] << ',' << t.days_outside_05_15[i] << ','
          << t.days_outside_02_20[i] << ',' << exact_number(t.removed[i]) << ',' << t.days_removed[i] << ','
          << exact_number(t.hourly_peak[i]) << ',' << exact_number(t.output_peak[i]) << ',' << exact_number(t.filled[i])
          << '\n';
    }
  }
}

}  // namespace vrenk::report

namespace vrenk::report {

// These season totals are the last columns of summary.csv. write_summary emits its values in
// exactly this order.
const char* const kSummaryTotals =
    "events,model_days,days_with_data,first_day,last_day,first_data_day,last_data_day,cells,daily_mean_mm,"
    "hourly_mean_mm,output_mean_mm,undistributed_mean_mm,undistributed_share,removed_mean_mm,removed_share";

// The columns are project, state, one column per checklist id, then the season totals.
std::string summary_header() {
  std::string header = "project,state";
  for (const char* id : checklist_ids()) header += std::string(",") + id;
  return header + "," + kSummaryTotals;
}

// Writes the header and a single data row. The state column is the overall state of the checklist,
// followed by each line's own state.
void write_summary(std::ostream& out, const SeasonReport& report, const SeasonSummary& s,
                   const std::vector<CheckLine>& checklist) {
  out << summary_header() << '\n';
  // The project's name is a directory name: a comma or quote in it is quoted.
  out << csv_field(report.project) << ',' << state_name(overall_state(checklist));
  for (const CheckLine& line : checklist) out << ',' << state_name(line.state);
  const auto cells = static_cast<double>(report.cell_count());
  // This is the same mean as in the day table: an empty field when the grid has no cells.
  const auto mean = [&](double sum) { return cells > 0 ? exact_number(sum / cells) : std::string(); };
  // When known is false, report.days is not indexed. That is why index 0 can be passed for a
  // report with no days.
  const auto date = [&](std::size_t i, bool known) { return known ? iso_date(report.days[i].date) : std::string(); };
  const bool any_day = !report.days.empty();
  const bool any_data = s.days_with_data > 0;
  // first_data_day and last_data_day are read only when some day had data; otherwise their fields
  // stay blank.
  out << ',' << report.events.size() << ',' << report.days.size() << ',' << s.days_with_data << ',' << date(0, any_day)
      << ',' << date(any_day ? report.days.size() - 1 : 0, any_day) << ',' << date(s.first_data_day, any_data) << ','
      << date(s.last_data_day, any_data) << ',' << report.cell_count() << ',' << mean(s.daily_total) << ','
      << mean(s.hourly_total) << ',' << mean(s.output_total) << ',' << mean(s.undistributed) << ','
      << exact_number(s.share()) << ',' << mean(s.removed) << ',' << exact_number(s.removed_share()) << '\n';
}

}  // namespace vrenk::report
