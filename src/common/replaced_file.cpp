/*
 * Decides once, when the output is made, whether its name can be replaced by a rename. Writing
 * then goes to the ".partial" name or to the final name itself. `commit` renames the ".partial"
 * file over the final name. The destructor removes an uncommitted ".partial" file only when the
 * policy asks for it.
 */
#include "common/replaced_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/fatal.hpp"

namespace vrenk {

namespace {

bool replaceable(const std::string& path) {
  // A name ending in '/' has no file part to rename onto.
  if (path.empty() || path.back() == '/') return false;
  std::error_code error;
  // The error_code overload keeps status from throwing. A name that does not exist yet is
  // replaceable; one that exists must be a regular file.
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  return !std::filesystem::exists(status) || std::filesystem::is_regular_file(status);
}

}  // namespace

std::string partial_path_of(const std::string& path) { return path + ".partial"; }

ReplacedFile::ReplacedFile(std::string final_path, Unfinished unfinished)
    : final_(std::move(final_path)),
      temporary_(partial_path_of(final_)),
      in_place_(!replaceable(final_)),
      unfinished_(unfinished) {}

ReplacedFile::~ReplacedFile() {
  // An in-place output is never removed here, since it already carries the final name.
  if (!committed_ && !in_place_ && unfinished_ == Unfinished::removed) std::remove(temporary_.c_str());
}

void ReplacedFile::commit() {
  // A second commit does nothing.
  if (committed_) return;
  // A failed rename leaves `committed_` false, so the destructor still applies the policy to the
  // ".partial" file.
  if (!in_place_ && std::rename(temporary_.c_str(), final_.c_str()) != 0)
    throw file_error(final_, "cannot be renamed from " + temporary_ + " - " + std::strerror(errno));
  committed_ = true;
}

}  // namespace vrenk
