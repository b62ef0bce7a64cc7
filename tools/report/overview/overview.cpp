/*
 * Builds one overview of several projects' merge reports, in the same way as the flat version but
 * with more to each row. For each project it reads the summary and also compares the project with
 * the source files its report recorded. A project that changed since gets the state "stale", which
 * replaces its report's own state on the page, in the CSV and in the console counts, ranked just
 * after red. stop_of reads daily_balance.csv and checks for an output still being written, to note
 * where the run stopped. Both output files go through one ReportFolder, and any file_error ends
 * the run with 1.
 */
#include "overview/overview.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "checks/checklist.hpp"
#include "common/fatal.hpp"
#include "figures/text_format.hpp"
#include "files/report_files.hpp"
#include "files/report_sources.hpp"
#include "page/csv_tables.hpp"

namespace vrenk::report {

namespace {

namespace fs = std::filesystem;

// An empty changes list means the report still matches the project; an empty stopped means the run
// went to its end.
struct ProjectRow {
  std::string directory;  // as given
  std::string page;       // the link to its report page, relative to OUT
  bool has_report = false;
  std::string problem;                        // why there is no row
  std::map<std::string, std::string> fields;  // summary.csv's columns
  std::vector<std::string> changes;           // what changed in the project since its report
  std::string stopped;                        // when the run reported stopped: where it did, or empty
  std::string field(const std::string& name) const {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
  }
};

// Whether the run a report tells of stopped, and where: the first day its reading could
// not reach (the inputs cannot be read on from there, as vrenk could not), or else, when
// the run left its output under NAME.partial, the first day without output. Empty when
// the run went to its end.
std::string stop_of(const fs::path& folder, const std::vector<SourceFile>& sources) {
  // The run counts as cut off when a source file in the role of the output being written exists.
  const bool partial = std::any_of(sources.begin(), sources.end(),
                                   [](const SourceFile& f) { return f.role == kOutputBeingWritten && f.exists; });
  std::ifstream in(folder / "daily_balance.csv", std::ios::binary);
  std::string line;
  // Without a header line in daily_balance.csv, only that partial output can tell of a stop, and
  // no day can be named.
  if (!std::getline(in, line)) return partial ? "stopped" : "";
  const std::vector<std::string> names = csv_fields(line);
  // Gives a name's position, or names.size() when the name is absent; then the bounds check below
  // fails on the first line and the scan ends at once.
  const auto column = [&](const char* name) {
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  };
  const std::size_t date = column("date"), output = column("output");
  std::string first_missing;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = csv_fields(line);
    if (date >= fields.size() || output >= fields.size()) break;
    // A not_read day wins at once, even without partial output. For rows D1 ok, D2 missing, D3
    // not_read the result is "stopped on D3"; without the D3 row and with partial output, it would
    // be "stopped on D2".
    if (fields[output] == "not_read") return "stopped on " + fields[date];
    // Only the first missing or truncated day is kept, and it is used only when the output was
    // left partial.
    if (first_missing.empty() && (fields[output] == "missing" || fields[output] == "truncated"))
      first_missing = fields[date];
  }
  if (!partial) return "";
  return first_missing.empty() ? "stopped" : "stopped on " + first_missing;
}

// The report folder of a project directory: DIR/report, or DIR itself when it is one.
fs::path report_folder(const fs::path& dir) {
  // A directory holding summary.csv itself is its own report folder, unless DIR/report also holds
  // one.
  if (fs::exists(dir / "summary.csv") && !fs::exists(dir / "report" / "summary.csv")) return dir;
  return dir / "report";
}

ProjectRow read_project(const std::string& directory, const fs::path& out) {
  ProjectRow row;
  row.directory = directory;
  const fs::path folder = report_folder(directory);
  std::error_code ignored;
  const fs::path page = fs::weakly_canonical(fs::absolute(folder / "index.html"), ignored);
  // Both paths are made canonical as far as they exist, so the link leads from OUT to the page; it
  // is set even when no report is found.
  row.page = page.lexically_relative(fs::weakly_canonical(fs::absolute(out), ignored)).generic_string();
  std::ifstream in(folder / "summary.csv", std::ios::binary);
  std::string header, values;
  if (!in) {
    row.problem = fs::exists(directory) ? "no report: run vrenk_report in it" : "no such directory";
    return row;
  }
  if (!std::getline(in, header) || !std::getline(in, values)) {
    row.problem = "its summary.csv is empty";
    return row;
  }
  const std::vector<std::string> names = csv_fields(header);
  const std::vector<std::string> fields = csv_fields(values);
  // Pairs names with values by position up to the shorter line; surplus entries are dropped.
  for (std::size_t k = 0; k < names.size() && k < fields.size(); ++k) row.fields[names[k]] = fields[k];
  row.has_report = true;
  // The project as it is now against the files the report was made from.
  std::vector<SourceFile> sources;
  // A report whose sources cannot be read gets a single change, so it counts as stale. stop_of
  // still runs on the sources list either way.
  if (read_sources(folder, sources))
    row.changes = changes_since_report(folder, sources);
  else
    row.changes = {"its report does not record the files it was made from (written by an older vrenk_report)"};
  row.stopped = stop_of(folder, sources);
  return row;
}

// A report that is out of date is "stale", whatever it said: it no longer tells the
// project's state.
std::string state_of(const ProjectRow& row) {
  // Missing is decided before stale, and stale before the summary's own state, so a stale report's
  // red or green is never shown.
  if (!row.has_report) return "missing";
  return row.changes.empty() ? row.field("state") : "stale";
}

// Lower is worse: red 0, stale 1, missing 2, amber 3, and anything else (green, empty or unknown)
// 4.
int severity(const std::string& state) {
  if (state == "red") return 0;
  if (state == "stale") return 1;
  if (state == "missing") return 2;
  if (state == "amber") return 3;
  return 4;
}

const char* const kStyle = R"(
body { font-family: "DejaVu Sans", "Liberation Sans", Arial, sans-serif; color: #1a1a1a; background: #ffffff;
       max-width: 1200px; margin: 24px auto; padding: 0 16px; line-height: 1.4; font-size: 14px; }
h1 { font-size: 24px; margin: 0 0 6px 0; }
table { border-collapse: collapse; margin: 8px 0; font-size: 13px; }
th, td { border-bottom: 1px solid #e0e0e0; padding: 3px 6px; text-align: right; }
th { background: #f2f2f2; vertical-align: bottom; }
td.text, th.text { text-align: left; }
td.state { font-weight: bold; text-align: center; }
td.green { background: #e5f5e0; color: #00441b; }
td.amber { background: #fff3d6; color: #6b4a00; }
td.red { background: #fde0dd; color: #67000d; }
td.missing { background: #eeeeee; color: #444444; }
td.stale { background: #e8e0f0; color: #3f007d; }
td.stale-why { color: #3f007d; }
p.key span.state { display: inline-block; min-width: 16px; padding: 0 4px; text-align: center; font-weight: bold; }
p.key span.green { background: #e5f5e0; color: #00441b; }
p.key span.amber { background: #fff3d6; color: #6b4a00; }
p.key span.red { background: #fde0dd; color: #67000d; }
p.key span.stale { background: #e8e0f0; color: #3f007d; }
p.key span.missing { background: #eeeeee; color: #444444; }
p.key { font-size: 13px; color: #333333; }
th.check { writing-mode: vertical-rl; transform: rotate(180deg); text-align: left; font-weight: normal; }
.counts span { display: inline-block; padding: 3px 10px; margin-right: 8px; border-radius: 4px; font-weight: bold; }
.foot { font-size: 12px; color: #555555; margin-top: 24px; }
)";

const char* check_title(const std::string& id) {
  static const std::map<std::string, const char*> titles = {{"output", "output complete"},
                                                            {"frames_read", "every frame read"},
                                                            {"hourly_frames_per_day", "24 frames a day"},
                                                            {"grids", "pdl grid"},
                                                            {"stamps_in_period", "stamps in period"},
                                                            {"days_line_up", "days line up"},
                                                            {"negative_values", "no negative values"},
                                                            {"hourly_rain_removed", "no rain removed"},
                                                            {"undistributed", "little undistributed"},
                                                            {"filled", "dry days filled"},
                                                            {"ratios", "ratios 0.2 to 2.0"},
                                                            {"asterisks", "no asterisks"},
                                                            {"day_sums", "day sums match"}};
  const auto it = titles.find(id);
  // An id missing from the map gets an empty column title.
  return it == titles.end() ? "" : it->second;
}

// Figures of a summary.csv, for the page (escaped: "< 0.1 %").
std::string share_text(const std::string& field) {
  // An empty field shows as "-"; any other is parsed with std::stod, which throws on text that is
  // not a number.
  if (field.empty()) return "-";
  return escaped(percent_text(std::stod(field)));
}

std::string mm_text(const std::string& field) { return field.empty() ? "-" : escaped(rounded(std::stod(field), 2)); }

const char* state_colour(const std::string& state) {
  // The same colours as the td classes in kStyle; missing and any unknown state fall through to
  // grey.
  if (state == "red") return "#fde0dd";
  if (state == "amber") return "#fff3d6";
  if (state == "green") return "#e5f5e0";
  if (state == "stale") return "#e8e0f0";
  return "#eeeeee";
}

// What the marks and states of the table mean.
void write_key(std::ostream& out) {
  out << "<p class=\"key\" id=\"key\">Key: <span class=\"state green\">&#10003;</span> the check passed, "
         "<span class=\"state amber\">!</span> look at it, <span class=\"state red\">&#10007;</span> it failed; a "
         "project's state is its worst check. <span class=\"state stale\">stale</span>: the project changed after "
         "its report (vrenk ran again, or an input or the output changed): its old report no longer tells its "
         "state, run vrenk_report in it. <span class=\"state missing\">missing</span>: no report.</p>\n";
}

void write_page(std::ostream& out, const std::vector<ProjectRow>& rows) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Sorting indices with stable_sort keeps the given order among equal states and leaves rows
  // itself in input order for the CSV.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return severity(state_of(rows[a])) < severity(state_of(rows[b]));
  });
  std::map<std::string, std::size_t> counts;
  for (const ProjectRow& r : rows) ++counts[state_of(r)];
  // Built once and used in both the title and the heading, with count_of choosing the wording for
  // the number.
  const std::string projects = count_of(static_cast<std::int64_t>(rows.size()), "project");
  out << "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
         "<meta charset=\"utf-8\"/>\n<title>Merge reports: overview of "
      << projects << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n";
  out << "<h1>Merge reports: " << projects << "</h1>\n";
  out << "<p class=\"counts\" id=\"counts\">";
  // The counts go worst first; states with no project are skipped, and "missing" reads "without
  // report".
  for (const char* state : {"red", "stale", "missing", "amber", "green"}) {
    const std::size_t n = counts[state];
    if (n == 0) continue;
    out << "<span class=\"" << state << "\" style=\"background:" << state_colour(state) << "\">" << n << " "
        << (std::string(state) == "missing" ? "without report" : state) << "</span>";
  }
  out << "</p>\n<p>Worst first. Each project's own page has the checklist in words, with what to do; the "
         "figures are grid means over the season.</p>\n";
  write_key(out);
  out << "<table id=\"projects\">\n<tr><th class=\"text\">Project</th><th>State</th>";
  for (const char* id : checklist_ids()) out << "<th class=\"check\">" << check_title(id) << "</th>";
  out << "<th>Days with<br/>data</th><th>Daily<br/>mm</th><th>Hourly<br/>mm</th><th>Output<br/>mm</th>"
         "<th>Undistri-<br/>buted</th><th>Removed</th></tr>\n";
  for (const std::size_t i : order) {
    const ProjectRow& r = rows[i];
    const std::string state = state_of(r);
    out << "<tr><td class=\"text\"><a href=\"" << escaped(r.page) << "\">" << escaped(r.directory) << "</a></td>"
        << "<td class=\"state " << state << "\">" << state << "</td>";
    // A row without a report puts its problem in one cell spanning every check column plus the six
    // figure columns.
    if (!r.has_report) {
      out << "<td class=\"text\" colspan=\"" << checklist_ids().size() + 6 << "\">" << escaped(r.problem)
          << "</td></tr>\n";
      continue;
    }
    // A stale row joins its changes with "; " into one cell across the checks and figures, because
    // the old report's values no longer hold; the link still opens the old page.
    if (!r.changes.empty()) {
      std::string why;
      for (const std::string& change : r.changes) why += (why.empty() ? "" : "; ") + change;
      out << "<td class=\"text stale-why\" colspan=\"" << checklist_ids().size() + 6
          << "\">Out of date: " << escaped(why)
          << ". Run vrenk_report in it (the link shows the old report).</td></tr>\n";
      continue;
    }
    // Only green, amber and red get a mark; the class colours the cell, and the title names the
    // check and its state.
    for (const char* id : checklist_ids()) {
      const std::string s = r.field(id);
      out << "<td class=\"state " << escaped(s) << "\" title=\"" << check_title(id) << ": " << escaped(s) << "\">"
          << (s == "green"   ? "&#10003;"
              : s == "amber" ? "!"
              : s == "red"   ? "&#10007;"
                             : "")
          << "</td>";
    }
    // Where the run stopped goes in bold under the days with data, since that count ends there.
    out << "<td>" << escaped(r.field("days_with_data"))
        << (r.stopped.empty() ? std::string() : "<br/><b>" + escaped(r.stopped) + "</b>") << "</td><td>"
        << mm_text(r.field("daily_mean_mm")) << "</td><td>" << mm_text(r.field("hourly_mean_mm")) << "</td><td>"
        << mm_text(r.field("output_mean_mm")) << "</td><td>" << share_text(r.field("undistributed_share"))
        << "</td><td>" << share_text(r.field("removed_share")) << "</td></tr>\n";
  }
  out << "</table>\n<p class=\"foot\">Written by vrenk_report --overview. The same rows, in the order the projects "
         "were given, are in overview.csv (in this folder).</p>\n</body>\n</html>\n";
}

// Rows go in input order. The state column always comes from state_of, so stale and missing appear
// here too, while the other columns still come from the summary as it was written.
void write_table(std::ostream& out, const std::vector<ProjectRow>& rows) {
  const std::vector<std::string> columns = csv_fields(summary_header());
  out << "directory,report";
  for (const std::string& c : columns) out << ',' << c;
  out << '\n';
  for (const ProjectRow& r : rows) {
    out << csv_field(r.directory) << ',' << csv_field(r.has_report ? r.page : std::string());
    for (const std::string& c : columns) {
      std::string value = r.field(c);
      if (c == "state") value = state_of(r);
      out << ',' << csv_field(value);
    }
    out << '\n';
  }
}

}  // namespace

int run_overview(const ReportOptions& options) {
  std::error_code error;
  // OUT is made absolute and normalised before read_project uses it to build page links.
  const fs::path out = fs::absolute(options.overview_out, error).lexically_normal();
  std::vector<ProjectRow> rows;
  rows.reserve(options.overview_dirs.size());
  for (const std::string& dir : options.overview_dirs) rows.push_back(read_project(dir, out));
  // Both files replace the old overview at once.
  try {
    // commit is reached only after both writes succeed. A file_error from any step skips the rest
    // and is reported with its path.
    ReportFolder files(out, {"overview.csv", "index.html"}, "overview");
    files.write("overview.csv", [&](std::ostream& o) { write_table(o, rows); });
    files.write("index.html", [&](std::ostream& o) { write_page(o, rows); });
    files.commit();
  } catch (const file_error& e) {
    std::fprintf(stderr, "vrenk_report: the overview folder cannot be written: %s %s\n", e.path.c_str(), e.what());
    return 1;
  }
  std::map<std::string, std::size_t> counts;
  // Counts with the same state_of as the page and the CSV, so stale projects are counted apart
  // from red, amber and green.
  for (const ProjectRow& r : rows) ++counts[state_of(r)];
  std::printf("vrenk_report: %s: %zu red, %zu stale, %zu amber, %zu green, %zu without report -> %s\n",
              count_of(static_cast<std::int64_t>(rows.size()), "project").c_str(), counts["red"], counts["stale"],
              counts["amber"], counts["green"], counts["missing"], (out / "index.html").c_str());
  return 0;
}

}  // namespace vrenk::report
