/*
 * Builds, writes, reads and compares the sources.csv record. report_sources collects each file
 * once, with its path from the report folder and its state taken now. write_sources writes the
 * record as CSV, and read_sources parses it back, giving up on any malformed line.
 * changes_since_report looks at each recorded file again and turns each difference into a phrase.
 * look_at serves both the record and the comparison, so equal fields mean an unchanged file.
 */
#include "files/report_sources.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <ostream>
#include <string>

#include "common/file_paths.hpp"
#include "common/replaced_file.hpp"
#include "page/csv_tables.hpp"

namespace vrenk::report {

namespace fs = std::filesystem;

const char* const kOutputBeingWritten = "output being written";

namespace {

constexpr const char* kHeader = "role,file,path,bytes,modified";
constexpr const char* kDebugLog = "debug/vrenk_debug.txt";

// Example: tv_sec 0 and tv_nsec 5 give "1970-01-01T00:00:00.000000005Z". When gmtime_r fails, the
// raw "seconds.nanoseconds" is returned instead.
std::string utc_text(const timespec& time) {
  std::tm parts{};
  const std::time_t seconds = time.tv_sec;
  if (gmtime_r(&seconds, &parts) == nullptr) return std::to_string(time.tv_sec) + "." + std::to_string(time.tv_nsec);
  char text[64];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
  std::snprintf(text + length, sizeof text - length, ".%09ldZ", static_cast<long>(time.tv_nsec));
  return text;
}

}  // namespace

void look_at(SourceFile& file, const fs::path& path) {
  struct stat status {};
  // Any stat failure counts as no file. Then bytes is 0 and modified is empty, and read_sources
  // takes an empty modified field to mean the file did not exist.
  file.exists = ::stat(path.c_str(), &status) == 0;
  file.bytes = file.exists ? static_cast<std::int64_t>(status.st_size) : 0;
  file.modified = file.exists ? utc_text(status.st_mtim) : std::string();
}

std::vector<SourceFile> report_sources(const SeasonReport& report, const fs::path& folder) {
  std::error_code ignored;
  // Both sides without links, so that the path from one to the other holds on disk.
  const fs::path from = fs::weakly_canonical(fs::absolute(folder, ignored), ignored);
  std::vector<SourceFile> files;
  const auto add = [&](const std::string& role, const std::string& name) {
    const fs::path path = fs::weakly_canonical(fs::absolute(native_path(name), ignored), ignored);
    // lexically_relative gives an empty path when no relative path exists, such as on another
    // root; the absolute path is stored then.
    const std::string relative = path.lexically_relative(from).generic_string();
    // Files are matched by their resolved path, so the first role recorded for a shared file is
    // kept.
    for (const SourceFile& f : files)
      if (f.path == relative) return;  // a file that two events share
    SourceFile file{role, name, relative.empty() ? path.generic_string() : relative, false, 0, {}};
    look_at(file, path);
    files.push_back(std::move(file));
  };
  for (const EventInfo& e : report.events) {
    add("event file", e.event_file);
    add("hourly input", e.hourly.name);
    add("daily input", e.daily.name);
    add("output", e.merged.name);
    // NAME.partial is recorded even when absent: its later appearance is what shows a stopped run.
    add(kOutputBeingWritten, partial_path_of(e.merged.name));
  }
  // vrenk rewrites both at every run, a stopped one too.
  add("debug log", kDebugLog);
  add("daily-versus-hourly file", "debug/vrenk_daily_vs_hrly.txt");
  return files;
}

void write_sources(std::ostream& out, const std::vector<SourceFile>& files) {
  out << kHeader << '\n';
  for (const SourceFile& f : files)
    out << csv_field(f.role) << ',' << csv_field(f.name) << ',' << csv_field(f.path) << ','
        << (f.exists ? std::to_string(f.bytes) : std::string()) << ',' << f.modified << '\n';
}

bool read_sources(const fs::path& folder, std::vector<SourceFile>& files) {
  files.clear();
  std::ifstream in(folder / "sources.csv", std::ios::binary);
  std::string line;
  // The header is compared field by field after parsing both sides.
  if (!in || !std::getline(in, line) || csv_fields(line) != csv_fields(kHeader)) return false;
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = csv_fields(line);
    if (fields.size() != 5) return false;
    // Existence is taken from the modified field. The bytes field of an existing file must be
    // plain digits, which keeps signs and spaces away from stoll.
    SourceFile file{fields[0], fields[1], fields[2], !fields[4].empty(), 0, fields[4]};
    if (file.exists) {
      if (fields[3].empty() || fields[3].find_first_not_of("0123456789") != std::string::npos) return false;
      file.bytes = std::stoll(fields[3]);
    }
    files.push_back(std::move(file));
  }
  return true;
}

std::vector<std::string> changes_since_report(const fs::path& folder, const std::vector<SourceFile>& files) {
  std::vector<std::string> changes;
  bool ran_again = false;
  for (const SourceFile& then : files) {
    SourceFile now = then;
    // Relative paths were written from the report folder, so they are resolved against it.
    look_at(now, fs::path(then.path).is_absolute() ? fs::path(then.path) : folder / then.path);
    // A file is unchanged only when existence, size and nanosecond time all match, so a rewrite to
    // the same size still counts as a change.
    if (now.exists == then.exists && now.bytes == then.bytes && now.modified == then.modified) continue;
    // Only a NAME.partial that was absent then and exists now counts as a stop. One that existed
    // then and is unchanged was skipped above.
    if (then.role == kOutputBeingWritten && now.exists && !then.exists) {
      changes.push_back("vrenk stopped after this report: it left " + then.name);
    } else if (then.role == "debug log" || then.role == "daily-versus-hourly file") {
      // Both debug files show the same rerun, so ran_again lets only the first changed one in
      // record order give a phrase.
      if (!ran_again) changes.push_back("vrenk ran after this report: " + then.name + " changed");
      ran_again = true;
    } else if (!now.exists) {
      changes.push_back(then.name + " is gone");
    } else if (!then.exists) {
      changes.push_back(then.name + " appeared");
    } else {
      changes.push_back(then.name + " changed");
    }
  }
  return changes;
}

}  // namespace vrenk::report
