/*
 * ReportFolder builds a report in the sibling folder NAME.partial and puts it in place of NAME in
 * one step. The constructor settles the real target path, refuses a folder with foreign entries
 * and recreates the staging folder. write fills the staging folder one file at a time, and commit
 * replaces the folder. The destructor removes the staging folder unless commit got the new report
 * in place. Calls go in the order construct, write each name, commit once.
 */
#include "files/report_files.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "common/fatal.hpp"
#include "common/replaced_file.hpp"

namespace vrenk::report {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const fs::path& path, const std::string& what, const std::error_code& error) {
  throw file_error(path.string(), what + ": " + error.message(), error.value());
}

}  // namespace

ReportFolder::ReportFolder(const fs::path& folder, std::vector<std::string> names, std::string kind)
    : names_(std::move(names)) {
  std::error_code error;
  // lexically_normal leaves "out/" with an empty filename, which the next line handles.
  folder_ = fs::absolute(folder, error).lexically_normal();
  if (!folder_.has_filename()) folder_ = folder_.parent_path();  // "out/" is the folder out
  const fs::file_status link = fs::symlink_status(folder_, error);
  // A link is replaced by the folder it leads to, so that commit renames the real folder rather
  // than the link. A dangling link makes canonical fail.
  if (fs::is_symlink(link)) {
    folder_ = fs::canonical(folder_, error);
    if (error) fail(folder, "is a link that leads to no folder", error);
  }
  const fs::file_status status = fs::status(folder_, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) throw file_error(folder_.string(), "is not a folder");
    // Only a report's files, and the NAME.partial files that versions which replaced them
    // one by one left behind when stopped. The first other entry by name is named.
    std::vector<std::string> others;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
      std::string name = entry.path().filename().string();
      // A leftover "index.html.partial" counts as index.html. A name that is just ".partial" is
      // kept whole by the size test.
      if (name.size() > 8 && name.compare(name.size() - 8, 8, ".partial") == 0) name.resize(name.size() - 8);
      // Subfolders are foreign even when their name is listed.
      if (std::find(names_.begin(), names_.end(), name) == names_.end() || !entry.is_regular_file())
        others.push_back(entry.path().filename().string());
    }
    if (error) fail(folder_, "cannot be listed", error);
    // The smallest name is reported so that the message does not depend on directory order.
    if (!others.empty())
      throw file_error(folder_.string(), "holds " + *std::min_element(others.begin(), others.end()) +
                                             ", which is no file of " + (kind == "overview" ? "an " : "a ") + kind +
                                             ": give the " + kind + " a folder of its own");
  } else {
    // Only the parent is created; NAME itself first appears when commit renames NAME.partial into
    // it.
    fs::create_directories(folder_.parent_path(), error);
    if (error) fail(folder_.parent_path(), "cannot be created", error);
  }
  partial_ = partial_path_of(folder_.string());
  fs::remove_all(partial_, error);  // what a killed run left
  if (error) fail(partial_, "cannot be removed", error);
  if (!fs::create_directory(partial_, error) || error) fail(partial_, "cannot be created", error);
  // The staging folder takes the old folder's permissions, so the swapped-in report keeps them.
  if (fs::exists(status)) fs::permissions(partial_, status.permissions(), error);
}

ReportFolder::~ReportFolder() {
  if (committed_) return;
  std::error_code ignored;
  // Errors are ignored here because a destructor must not throw.
  fs::remove_all(partial_, ignored);
}

void ReportFolder::write(const std::string& name, const std::function<void(std::ostream&)>& write) {
  const fs::path path = partial_ / name;
  std::ofstream out(path, std::ios::binary);
  // close flushes, so a write that fails at flush time still sets the stream's failure flag that
  // the next test reads.
  if (out) {
    write(out);
    out.close();
  }
  if (!out) throw file_error(path.string(), std::string("cannot be written: ") + std::strerror(errno), errno);
}

void ReportFolder::commit() {
  std::error_code error;
  // With no old report, a single rename is enough.
  if (!fs::exists(folder_, error)) {
    fs::rename(partial_, folder_, error);
    if (error) fail(folder_, "cannot be renamed from " + partial_.string(), error);
    committed_ = true;
    return;
  }
  // One call swaps the two names; the old report is then at NAME.partial.
  if (::renameat2(AT_FDCWD, partial_.c_str(), AT_FDCWD, folder_.c_str(), RENAME_EXCHANGE) == 0) {
    // committed_ is set before the cleanup: the new report is already in place, so a throw below
    // concerns only the old report now at NAME.partial.
    committed_ = true;
    fs::remove_all(partial_, error);
    if (error) fail(partial_, "holds the report replaced and cannot be removed", error);
    return;
  }
  // These codes mean the exchange is not offered by the kernel or file system, so the two-rename
  // route is taken. Any other error leaves the old report untouched.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
    fail(folder_, "cannot be exchanged with " + partial_.string(), std::error_code(errno, std::generic_category()));
  const fs::path old = folder_.string() + ".replaced";
  // Clears a NAME.replaced left by an earlier run; the rename is attempted only when the clearing
  // worked.
  fs::remove_all(old, error);
  if (!error) fs::rename(folder_, old, error);
  if (error) fail(folder_, "cannot be renamed to " + old.string(), error);
  // If this rename fails, NAME is missing, the old report sits at NAME.replaced and the new one at
  // NAME.partial.
  fs::rename(partial_, folder_, error);
  if (error) fail(folder_, "cannot be renamed from " + partial_.string(), error);
  committed_ = true;
  fs::remove_all(old, error);
  if (error) fail(old, "holds the report replaced and cannot be removed", error);
}

}  // namespace vrenk::report
