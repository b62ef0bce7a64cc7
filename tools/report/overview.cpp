/*
 * Builds one overview of several projects' merge reports. For each directory given, read_project
 * finds its report folder and reads the header and first data line of its summary.csv into a map
 * of named columns. run_overview then writes the same rows twice into the output folder:
 * overview.csv in the order the directories were given, and index.html sorted worst state first. A
 * project without a readable summary still gets a row, with its problem in place of the figures.
 * The states rank red, missing, amber, green, and the page, the CSV and the closing console line
 * all take a row's state from state_of.
 */
#include "overview.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "checklist.hpp"
#include "csv_tables.hpp"
#include "report_files.hpp"
#include "text_format.hpp"

namespace vrenk::report {

namespace {

namespace fs = std::filesystem;

// One CSV line into its fields; a field in double quotes may hold commas and doubled quotes.
std::vector<std::string> csv_fields(const std::string& line) {
  // Starts with one empty field, so an empty line gives one empty field and each comma adds one
  // more: "a,,b" gives three fields with an empty middle one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one literal quote, and the index skips the second
      // so it does not close the field: "x""y" gives x"y.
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

std::string csv_field(const std::string& text) {
  // Text without a comma, quote or newline goes out as it is; anything else is wrapped in quotes
  // with each inner quote doubled, the reverse of csv_fields: a"b,c becomes "a""b,c".
  if (text.find_first_of(",\"\n") == std::string::npos) return text;
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// One project's row. has_report is set only once both lines of summary.csv were read; otherwise
// problem says why, fields stays empty and field() gives an empty string for every name.
struct ProjectRow {
  std::string directory;  // as given
  std::string page;       // the link to its report page, relative to OUT
  bool has_report = false;
  std::string problem;                        // why there is no row
  std::map<std::string, std::string> fields;  // summary.csv's columns
  std::string field(const std::string& name) const {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
  }
};

// The report folder of a project directory: DIR/report, or DIR itself when it is one.
fs::path report_folder(const fs::path& dir) {
  // A directory holding summary.csv itself is taken as the report folder, unless DIR/report holds
  // one too; then the subfolder wins.
  if (fs::exists(dir / "summary.csv") && !fs::exists(dir / "report" / "summary.csv")) return dir;
  return dir / "report";
}

ProjectRow read_project(const std::string& directory, const fs::path& out) {
  ProjectRow row;
  row.directory = directory;
  const fs::path folder = report_folder(directory);
  std::error_code ignored;
  // Both the page and OUT are made absolute and canonical as far as they exist, so the link leads
  // from OUT to the page however either was given. The link is set even when the project turns out
  // to have no report.
  const fs::path page = fs::weakly_canonical(fs::absolute(folder / "index.html"), ignored);
  row.page = page.lexically_relative(fs::weakly_canonical(fs::absolute(out), ignored)).generic_string();
  std::ifstream in(folder / "summary.csv", std::ios::binary);
  std::string header, values;
  if (!in) {
    // Tells a directory that exists but has no summary apart from a directory that does not exist
    // at all.
    row.problem = fs::exists(directory) ? "no report: run vrenk_report in it" : "no such directory";
    return row;
  }
  // Needs both a header line and a values line; lines after the first data line are not read.
  if (!std::getline(in, header) || !std::getline(in, values)) {
    row.problem = "its summary.csv is empty";
    return row;
  }
  const std::vector<std::string> names = csv_fields(header);
  const std::vector<std::string> fields = csv_fields(values);
  // Pairs names with values by position up to the shorter of the two lines; surplus names or
  // values are dropped.
  for (std::size_t k = 0; k < names.size() && k < fields.size(); ++k) row.fields[names[k]] = fields[k];
  row.has_report = true;
  return row;
}

// "missing" is not a state a summary gives, so rows without a report rank and count on their own.
std::string state_of(const ProjectRow& row) { return row.has_report ? row.field("state") : "missing"; }

// Lower is worse: red 0, missing 1, amber 2, and anything else (green, empty or unknown) 3.
int severity(const std::string& state) {
  if (state == "red") return 0;
  if (state == "missing") return 1;
  if (state == "amber") return 2;
  return 3;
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
th.check { writing-mode: vertical-rl; transform: rotate(180deg); text-align: left; font-weight: normal; }
.counts span { display: inline-block; padding: 3px 10px; margin-right: 8px; border-radius: 4px; font-weight: bold; }
.foot { font-size: 12px; color: #555555; margin-top: 24px; }
)";

// An id missing from this map gets an empty column title.
const char* check_title(const std::string& id) {
  static const std::map<std::string, const char*> titles = {{"output", "output complete"},
                                                            {"frames_read", "every frame read"},
                                                            {"days_line_up", "days line up"},
                                                            {"negative_values", "no negative values"},
                                                            {"hourly_rain_removed", "no rain removed"},
                                                            {"undistributed", "little undistributed"},
                                                            {"ratios", "ratios 0.2 to 2.0"},
                                                            {"asterisks", "no asterisks"},
                                                            {"day_sums", "day sums match"}};
  const auto it = titles.find(id);
  return it == titles.end() ? "" : it->second;
}

std::string share_text(const std::string& field) {
  // An empty field shows as "-"; any other is parsed with std::stod, which throws on text that is
  // not a number.
  if (field.empty()) return "-";
  return percent_text(std::stod(field));
}

std::string mm_text(const std::string& field) { return field.empty() ? "-" : rounded(std::stod(field), 2); }

void write_page(std::ostream& out, const std::vector<ProjectRow>& rows) {
  // Sorting a list of indices with stable_sort keeps the given order among projects of equal
  // severity, and leaves rows itself in input order.
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return severity(state_of(rows[a])) < severity(state_of(rows[b]));
  });
  std::map<std::string, std::size_t> counts;
  for (const ProjectRow& r : rows) ++counts[state_of(r)];
  out << "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
         "<meta charset=\"utf-8\"/>\n<title>Merge reports: overview of "
      << rows.size() << " projects</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n";
  out << "<h1>Merge reports: " << count_of(static_cast<std::int64_t>(rows.size()), "project") << "</h1>\n";
  out << "<p class=\"counts\" id=\"counts\">";
  // The counts go worst first; a state with no project is left out, and "missing" reads "without
  // report". The inline colours match the table cells' classes.
  for (const char* state : {"red", "missing", "amber", "green"}) {
    const std::size_t n = counts[state];
    if (n == 0) continue;
    out << "<span class=\"" << state << "\" style=\"background:"
        << (std::string(state) == "red"     ? "#fde0dd"
            : std::string(state) == "amber" ? "#fff3d6"
            : std::string(state) == "green" ? "#e5f5e0"
                                            : "#eeeeee")
        << "\">" << n << " " << (std::string(state) == "missing" ? "without report" : state) << "</span>";
  }
  out << "</p>\n<p>Worst first. Each project's own page has the checklist in words, with what to do; the "
         "figures are grid means over the season.</p>\n";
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
    // Each check cell takes its state as a CSS class, which gives green, amber and red cells their
    // colours. Only those three states get a mark, and the cell's title names the check and its
    // state.
    for (const char* id : checklist_ids()) {
      const std::string s = r.field(id);
      out << "<td class=\"state " << escaped(s) << "\" title=\"" << check_title(id) << ": " << escaped(s) << "\">"
          << (s == "green"   ? "&#10003;"
              : s == "amber" ? "!"
              : s == "red"   ? "&#10007;"
                             : "")
          << "</td>";
    }
    out << "<td>" << escaped(r.field("days_with_data")) << "</td><td>" << mm_text(r.field("daily_mean_mm"))
        << "</td><td>" << mm_text(r.field("hourly_mean_mm")) << "</td><td>" << mm_text(r.field("output_mean_mm"))
        << "</td><td>" << share_text(r.field("undistributed_share")) << "</td><td>"
        << share_text(r.field("removed_share")) << "</td></tr>\n";
  }
  out << "</table>\n<p class=\"foot\">Written by vrenk_report --overview. The same rows, in the order the projects "
         "were given, are in overview.csv (in this folder).</p>\n</body>\n</html>\n";
}

// Rows go in input order: the directory, the report link (empty without a report), then every
// summary column by name, empty where the summary lacks it; a row without a report gets "missing"
// as its state.
void write_table(std::ostream& out, const std::vector<ProjectRow>& rows) {
  const std::vector<std::string> columns = csv_fields(summary_header());
  out << "directory,report";
  for (const std::string& c : columns) out << ',' << c;
  out << '\n';
  for (const ProjectRow& r : rows) {
    out << csv_field(r.directory) << ',' << csv_field(r.has_report ? r.page : std::string());
    for (const std::string& c : columns) {
      std::string value = r.field(c);
      if (c == "state" && !r.has_report) value = "missing";
      out << ',' << csv_field(value);
    }
    out << '\n';
  }
}

}  // namespace

int run_overview(const ReportOptions& options) {
  std::error_code error;
  // OUT is made absolute and normalised before read_project uses it to build each page link.
  const fs::path out = fs::absolute(options.overview_out, error).lexically_normal();
  fs::create_directories(out, error);
  // A folder that cannot be created ends the run with 1 before any project is read.
  if (error) {
    std::fprintf(stderr, "vrenk_report: cannot create the overview folder %s: %s\n", out.string().c_str(),
                 error.message().c_str());
    return 1;
  }
  std::vector<ProjectRow> rows;
  rows.reserve(options.overview_dirs.size());
  for (const std::string& dir : options.overview_dirs) rows.push_back(read_project(dir, out));
  // overview.csv is written first; if it fails, index.html is not attempted and the run returns 1.
  if (!write_report_file(out, "overview.csv", [&](std::ostream& o) { write_table(o, rows); }) ||
      !write_report_file(out, "index.html", [&](std::ostream& o) { write_page(o, rows); }))
    return 1;
  // Counts with the same state_of as the page, so the console line agrees with its counts.
  std::map<std::string, std::size_t> counts;
  for (const ProjectRow& r : rows) ++counts[state_of(r)];
  std::printf("vrenk_report: %zu projects: %zu red, %zu amber, %zu green, %zu without report -> %s\n", rows.size(),
              counts["red"], counts["amber"], counts["green"], counts["missing"], (out / "index.html").c_str());
  return 0;
}

}  // namespace vrenk::report
