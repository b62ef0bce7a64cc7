#pragma once
// A report's files replaced as a whole. They are written into a fresh folder beside the
// report folder, NAME.partial, and one rename swaps it with the report folder (Linux's
// atomic exchange of two names): whoever opens NAME/index.html, NAME/summary.csv, ... reads
// the old report whole or the new one whole, never a mix, and a run killed while writing
// leaves the old report as it was (and a NAME.partial that the next run clears). On a file
// system without the exchange (some network file systems refuse it) the old folder is
// renamed aside to NAME.replaced first: a kill between the two renames leaves no NAME, but
// still no mix (the new report whole in NAME.partial, the old in NAME.replaced).
//
// The report folder stays a plain folder under its own name: the path users open and
// bookmark does not change, and a project copied or zipped (to Windows too) carries the
// folder itself, not a link to it.
//
// A folder that holds anything but the files of a report is not the report's own (a
// project directory given as --out, say) and is never replaced: nothing is written.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace vrenk::report {

class ReportFolder {
 public:
  /// Checks `folder` (it may not exist yet; a link to a folder stands for the folder it
  /// leads to) and makes NAME.partial afresh. `names` are the files the folder may hold;
  /// `kind` names its contents in messages ("report", "overview"). Throws `file_error`
  /// with the folder and what is wrong.
  ReportFolder(const std::filesystem::path& folder, std::vector<std::string> names, std::string kind);
  ReportFolder(const ReportFolder&) = delete;
  ReportFolder& operator=(const ReportFolder&) = delete;
  /// Removes NAME.partial unless committed: a failed run leaves no half report.
  ~ReportFolder();

  /// The report folder, links followed.
  const std::filesystem::path& folder() const { return folder_; }
  /// The folder being written.
  const std::filesystem::path& partial() const { return partial_; }

  /// Writes one of the names into NAME.partial through `write`; throws `file_error` when it
  /// cannot be written whole.
  void write(const std::string& name, const std::function<void(std::ostream&)>& write);

  /// Puts the new report in the place of the old one at once and removes the old one;
  /// throws `file_error` when the folder cannot be replaced (the old report then stays).
  void commit();

 private:
  std::filesystem::path folder_;
  std::filesystem::path partial_;
  std::vector<std::string> names_;
  bool committed_ = false;
};

}  // namespace vrenk::report
