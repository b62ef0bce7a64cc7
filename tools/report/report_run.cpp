#include "report_run.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "common/fatal.hpp"
#include "common/replaced_file.hpp"
#include "csv_tables.hpp"
#include "event_walk.hpp"
#include "html_page.hpp"
#include "progress_bar.hpp"
#include "r2c/r2c_error.hpp"
#include "season_summary.hpp"
#include "text_format.hpp"

namespace vrenk::report {

namespace {

namespace fs = std::filesystem;

void say(std::FILE* stream, const std::string& text) { std::fprintf(stream, "vrenk_report: %s\n", text.c_str()); }

// Writes one file of the report under a temporary name and renames it into place.
template <typename Write>
bool write_report_file(const fs::path& folder, const char* name, Write write) {
  ReplacedFile file((folder / name).string());
  {
    std::ofstream out(file.path(), std::ios::binary);
    if (out) {
      write(out);
      out.close();
    }
    if (!out) {
      say(stderr, "cannot write " + file.path() + ": " + std::strerror(errno));
      return false;
    }
  }
  try {
    file.commit();
  } catch (const file_error& e) {
    say(stderr, e.path + ": " + e.what());
    return false;
  }
  return true;
}

// The name the page shows: the project directory's own name.
std::string project_name(const std::string& given) {
  std::error_code ignored;
  const fs::path path = fs::weakly_canonical(fs::absolute(given), ignored);
  const std::string name = path.filename().string();
  return name.empty() ? given : name;
}

std::string summary_line(const SeasonReport& report, const fs::path& page) {
  const SeasonSummary s = summarize(report);
  const double cells = static_cast<double>(report.cell_count());
  const auto mean = [&](double sum) { return rounded(cells > 0 ? sum / cells : 0, 2); };
  std::string line = std::to_string(report.events.size()) + (report.events.size() == 1 ? " event, " : " events, ") +
                     std::to_string(report.days.size()) + " days: daily " + mean(s.daily_total) + " mm, output " +
                     mean(s.output_total) + " mm, undistributed " + mean(s.undistributed) + " mm (" +
                     rounded(100 * s.share(), 1) + " %), grid means";
  return line + " -> " + page.string();
}

// What stopped the reading of an r2c file: the file and its role, then the error's lines
// (for an input, the lines vrenk writes on the same input).
std::string reading_error(const MergeReading& reading, const r2c_error& e) {
  std::string text = std::string("cannot read the ") + reading.role + " " + e.file() + " (event " +
                     std::to_string(reading.run.id) + "); the reader says:";
  for (const std::string& line : e.lines()) text += "\n" + line;
  return text;
}

}  // namespace

int run_report(const ReportOptions& options) {
  std::error_code error;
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

  MergeReading reading;
  SeasonReport report;
  report.project = project_name(".");
  try {
    walk_events(reading, report, !options.quiet && tools::stderr_is_terminal());
  } catch (const fatal_stop&) {
    say(stderr, std::string("cannot read the ") + reading.role +
                    (reading.file != nullptr ? " " + *reading.file : std::string()) + " (event " +
                    std::to_string(reading.run.id) + "); the reader says:");
    std::fputs(lines_of_current_call(reading).c_str(), stderr);
    return 1;
  } catch (const r2c_error& e) {
    say(stderr, reading_error(reading, e));
    return 1;
  } catch (const file_error& e) {
    say(stderr, "the file " + e.path + " cannot be read: " + e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    say(stderr, "not enough memory for the grids of this project");
    return 1;
  }

  fs::create_directories(folder, error);
  if (error) {
    say(stderr, "cannot create the report folder " + folder.string() + ": " + error.message());
    return 1;
  }
  if (!write_report_file(folder, "daily_balance.csv", [&](std::ostream& out) { write_daily_balance(out, report); }) ||
      !write_report_file(folder, "cells.csv", [&](std::ostream& out) { write_cells(out, report); }) ||
      !write_report_file(folder, "index.html", [&](std::ostream& out) { write_html_page(out, report); }))
    return 1;

  const SeasonSummary s = summarize(report);
  for (const EventInfo& e : report.events) {
    switch (e.merged.state) {
      case OutputFileState::absent:
        say(stderr, "event " + std::to_string(e.id) + ": the output file " + e.merged.name + " does not exist");
        break;
      case OutputFileState::no_header:
        say(stderr, "event " + std::to_string(e.id) + ": the output file " + e.merged.name + " ends inside its header");
        break;
      case OutputFileState::truncated:
        say(stderr, "event " + std::to_string(e.id) + ": the output file " + e.merged.name + " ends inside frame " +
                        std::to_string(e.merged.frames_read + 1));
        break;
      case OutputFileState::reading:
        break;
    }
  }
  for (const EventInfo& e : report.events)
    for (std::size_t start = 0, end = 0; start < e.warnings.size(); start = end + 1) {
      end = e.warnings.find('\n', start);
      say(stderr, "event " + std::to_string(e.id) + ": " + e.warnings.substr(start, end - start));
      if (end == std::string::npos) break;
    }
  for (const EventInfo& e : report.events)
    for (const FileTally* file : {&e.hourly, &e.daily})
      if (file->unread() > 0)
        say(stdout, "event " + std::to_string(e.id) + ": " + std::to_string(file->unread()) +
                        (file->unread() == 1 ? " frame of " : " frames of ") + file->name +
                        " not read (its hour had passed, or came after the event's last hour)");
  if (s.days_missing + s.days_truncated > 0)
    say(stderr, "the output is incomplete: " + std::to_string(s.days_missing + s.days_truncated) +
                    " days with rain to distribute have no or partial output (the run stopped?)");
  std::printf("vrenk_report: %s\n", summary_line(report, folder / "index.html").c_str());
  return 0;
}

}  // namespace vrenk::report
