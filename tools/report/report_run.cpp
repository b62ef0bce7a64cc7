/*
 * Runs one report from start to end: it resolves the report folder, enters the project directory,
 * reads the season and the hyetographs into a SeasonReport, summarizes it, builds the checklist,
 * writes the five files as one folder and then tells the console. The order matters: the folder is
 * made absolute before the chdir, the debug log's clock is read before the season walk that
 * consults it, and the console speaks only after a successful write. Exit status 1 means nothing
 * was written, and 0 means the files were written whatever the checklist says.
 */
#include "report_run.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "checks/checklist.hpp"
#include "checks/season_summary.hpp"
#include "common/fatal.hpp"
#include "common/replaced_file.hpp"
#include "figures/text_format.hpp"
#include "files/report_files.hpp"
#include "files/report_sources.hpp"
#include "page/csv_tables.hpp"
#include "page/fill_views.hpp"
#include "page/html_page.hpp"
#include "progress_bar.hpp"
#include "r2c/r2c.hpp"
#include "reading/debug_clock.hpp"
#include "reading/hyetographs.hpp"
#include "reading/season_walk.hpp"

namespace vrenk::report {

namespace {

namespace fs = std::filesystem;

void say(std::FILE* stream, const std::string& text) { std::fprintf(stream, "vrenk_report: %s\n", text.c_str()); }

// The name the page shows: the project directory's own name.
std::string project_name(const std::string& given) {
  // weakly_canonical turns "." into the real directory so that its last part is the project's
  // name; on error the path comes back empty, and the empty filename falls back to the given text.
  std::error_code ignored;
  const fs::path path = fs::weakly_canonical(fs::absolute(given), ignored);
  const std::string name = path.filename().string();
  return name.empty() ? given : name;
}

// Each season total is divided by the cell count to give a grid mean in mm rounded to 2 places: a
// total of 2500 over 1000 cells shows 2.5. An empty grid shows 0 instead of dividing by zero.
std::string summary_line(const SeasonReport& report, const SeasonSummary& s, const fs::path& page) {
  const double cells = static_cast<double>(report.cell_count());
  const auto mean = [&](double sum) { return rounded(cells > 0 ? sum / cells : 0, 2); };
  std::string line = std::to_string(report.events.size()) + (report.events.size() == 1 ? " event, " : " events, ") +
                     std::to_string(report.days.size()) + " days: daily " + mean(s.daily_total) + " mm, output " +
                     mean(s.output_total) + " mm, undistributed " + mean(s.undistributed) + " mm (" +
                     percent_text(s.share()) + ")";
  // The filled figure appears only when outputs_filled says the outputs were filled.
  if (outputs_filled(report)) line += ", filled " + mean(s.filled) + " mm (" + percent_text(s.filled_share()) + ")";
  line += ", grid means";
  return line + " -> " + page.string();
}

// Reads the project in the working directory into `report`, with the debug log's clock
// and the hyetographs; false (and the message said) when nothing can be reported.
bool read_report(SeasonReport& report, bool show_progress) {
  // First: where vrenk's run got to tells the reading which file holds an event's output.
  report.debug_clock = read_debug_clock("debug/vrenk_debug.txt");
  // Each of these failures ends the run with no file written; any other exception passes on to the
  // caller.
  try {
    read_season(report, show_progress);
  } catch (const project_unreadable& e) {
    say(stderr, e.what());
    return false;
  } catch (const file_error& e) {
    say(stderr, "the file " + e.path + " cannot be read: " + e.what());
    return false;
  } catch (const std::bad_alloc&) {
    say(stderr, "not enough memory for the grids of this project");
    return false;
  }
  // read_season leaves the chosen cell unused when it lies beyond the grid, so this is only a
  // warning and the report is still made.
  if (report.chosen_cell && (report.chosen_cell->row > report.rows || report.chosen_cell->col > report.cols))
    say(stderr, "--cell " + std::to_string(report.chosen_cell->row) + "," + std::to_string(report.chosen_cell->col) +
                    " is outside the grid of " + std::to_string(report.rows) + " rows and " +
                    std::to_string(report.cols) + " columns: no hyetograph for it");
  // On failure any hyetographs already gathered are cleared, so the page shows none rather than a
  // part.
  try {
    read_hyetographs(report);
  } catch (const std::exception& e) {
    // The pictures are not worth losing the report for.
    say(stderr, std::string("the hyetographs cannot be drawn: ") + e.what());
    report.hyetographs.clear();
  }
  return true;
}

// The report's files, written together: they replace the folder's old ones at once.
bool write_report(const fs::path& folder, const SeasonReport& report, const SeasonSummary& s,
                  const std::vector<CheckLine>& checklist) {
  try {
    // A file_error from the constructor, any of the five writes or the commit is caught once
    // below.
    ReportFolder files(folder, {"daily_balance.csv", "cells.csv", "summary.csv", "sources.csv", "index.html"},
                       "report");
    files.write("daily_balance.csv", [&](std::ostream& out) { write_daily_balance(out, report); });
    files.write("cells.csv", [&](std::ostream& out) { write_cells(out, report); });
    files.write("summary.csv", [&](std::ostream& out) { write_summary(out, report, s, checklist); });
    files.write("sources.csv", [&](std::ostream& out) { write_sources(out, report_sources(report, files.folder())); });
    files.write("index.html", [&](std::ostream& out) { write_html_page(out, report); });
    files.commit();
  } catch (const file_error& e) {
    say(stderr, "the report folder cannot be written: " + e.path + " " + e.what());
    return false;
  }
  return true;
}

// What the console says of a report: on standard error the files that could not be read
// whole, the stop and the inputs' warnings; on standard output each line of the checklist
// that is not green and the summary line.
void tell(const SeasonReport& report, const SeasonSummary& s, const std::vector<CheckLine>& checklist,
          const fs::path& page) {
  for (const EventInfo& e : report.events) {
    const std::string at = "event " + std::to_string(e.id) + ": ";
    // The name the output was read under when one is recorded, else the event's output name.
    const std::string& name = e.merged.read_name.empty() ? e.merged.name : e.merged.read_name;
    switch (e.merged.state) {
      case OutputFileState::absent:
        // An absent output for the stop's event or a later one is explained by the stop message
        // below, so only earlier events warn here.
        if (report.stop.stopped && report.stop.event <= e.id) break;
        say(stderr, at + "the output file " + name + " does not exist");
        break;
      case OutputFileState::not_written:
        break;  // the stop is said below
      case OutputFileState::no_header:
        say(stderr, at + "the output file " + e.merged.fault);
        break;
      case OutputFileState::bad_header:
        say(stderr, at + "the output's header cannot be read: " + e.merged.fault);
        break;
      case OutputFileState::truncated:
        // frames_read counts whole frames, so the cut frame is the next one: after 10 frames the
        // message says frame 11.
        say(stderr, at + "the output file " + name + " ends inside frame " + std::to_string(e.merged.frames_read + 1));
        break;
      case OutputFileState::unreadable:
        say(stderr, at + "the output cannot be read after frame " + std::to_string(e.merged.frames_read) + ": " +
                        e.merged.fault);
        break;
      case OutputFileState::reading:
        break;
    }
  }
  if (report.stop.stopped)
    say(stderr, "the run stopped in event " + std::to_string(report.stop.event) + ": " + report.stop.what);
  for (const EventInfo& e : report.events)
    for (std::size_t start = 0, end = 0; start < e.warnings.size(); start = end + 1) {
      end = e.warnings.find('\n', start);
      say(stderr, "event " + std::to_string(e.id) + ": " + e.warnings.substr(start, end - start));
      if (end == std::string::npos) break;
    }
  // Missing and truncated days are counted together; the verb follows the count, "has" for 1 day
  // and "have" for more.
  if (const std::size_t days = s.days_missing + s.days_truncated; days > 0)
    say(stderr, "the output is incomplete: " + count_of(static_cast<std::int64_t>(days), "day") +
                    " with rain to distribute " + (days == 1 ? "has" : "have") +
                    " no or partial output (the run stopped?)");
  // Only lines that are not green reach standard output; green ones appear only on the page.
  for (const CheckLine& line : checklist)
    if (line.state != CheckState::green)
      say(stdout, std::string(state_name(line.state)) + ": " + line.title + ": " + line.figure);
  say(stdout, summary_line(report, s, page));
}

}  // namespace

int run_report(const ReportOptions& options) {
  std::error_code error;
  // Made absolute before the chdir below, so a relative --out, or a relative project for the
  // default PROJECT/report, is taken from the starting directory and not from the project.
  const fs::path folder =
      fs::absolute(options.out.empty() ? fs::path(options.project) / "report" : fs::path(options.out), error)
          .lexically_normal();
  if (error) {
    say(stderr, "cannot use the report folder " + options.out + ": " + error.message());
    return 1;
  }
  // The event file names its files relative to the project directory, as vrenk opens them.
  if (::chdir(options.project.c_str()) != 0) {
    say(stderr, "cannot enter the project directory " + options.project + ": " + std::strerror(errno));
    return 1;
  }

  SeasonReport report;
  // After the chdir, "." is the project directory, so the page shows its own name.
  report.project = project_name(".");
  if (options.cell_given) report.chosen_cell = CellChoice{options.cell_row, options.cell_col};
  // The progress bar is drawn only when it is not silenced and standard error is a terminal.
  if (!read_report(report, !options.quiet && tools::stderr_is_terminal())) return 1;
  // The summary and the checklist are computed from the finished report, and the checklist may use
  // the summary's figures.
  const SeasonSummary s = summarize(report);
  const std::vector<CheckLine> checklist = make_checklist(report, s);
  if (!write_report(folder, report, s, checklist)) return 1;
  // Runs only after a successful write, so the summary line's page path points at the written
  // index.html.
  tell(report, s, checklist, folder / "index.html");
  return 0;
}

}  // namespace vrenk::report
