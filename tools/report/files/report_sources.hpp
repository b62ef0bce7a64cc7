#pragma once
// sources.csv: the files a report was made from, each with its size and time of
// modification when the report read it (or that it did not exist). A report says what
// the project was like when it ran; the overview compares this record with the project
// as it is now, so that a report never looks current after vrenk ran again (its debug
// log is rewritten by every run, a stopped one leaves NAME.partial) or after an input or
// the output changed.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "reading/season_report.hpp"

namespace vrenk::report {

struct SourceFile {
  std::string role;  // "event file", "hourly input", "daily input", "output", ...
  std::string name;  // as the project names it
  std::string path;  // from the report folder, '/' between names
  bool exists = false;
  std::int64_t bytes = 0;
  std::string modified;  // UTC, to the nanosecond: "2018-06-01T12:00:00.123456789Z"
};

/// Where a file stands now: whether it exists, its size and its time of modification.
void look_at(SourceFile& file, const std::filesystem::path& path);

/// The files of the run the report read, looked at now: each event's event file, inputs
/// and output (and the output's NAME.partial), and vrenk's two debug files. Called in the
/// project directory; `folder` is the report folder the paths are given from.
std::vector<SourceFile> report_sources(const SeasonReport& report, const std::filesystem::path& folder);

void write_sources(std::ostream& out, const std::vector<SourceFile>& files);

/// The record of the report in `folder`; false when it has none (written by an older
/// vrenk_report) or it cannot be read.
bool read_sources(const std::filesystem::path& folder, std::vector<SourceFile>& files);

/// What has changed in the project since the report in `folder` recorded `files`, one
/// phrase per file ("vrenk ran after this report: debug/vrenk_debug.txt changed", ...);
/// empty when nothing has.
std::vector<std::string> changes_since_report(const std::filesystem::path& folder,
                                              const std::vector<SourceFile>& files);

/// The role of NAME.partial of an output in the record: when it existed, the run that
/// wrote the output stopped.
extern const char* const kOutputBeingWritten;

}  // namespace vrenk::report
