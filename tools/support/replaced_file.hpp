#pragma once
// An output that appears under its final name only when it is complete: it is written
// under a temporary name in the same directory (so the rename stays on one file system)
// and renamed over the final name by `commit`. Dropped without a commit, the temporary
// file is removed, so a failed run leaves neither a half file nor a changed final file.
#include <string>

namespace vrenk::tools {

class ReplacedFile {
 public:
  explicit ReplacedFile(std::string final_path);
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile();

  /// The name to write to: the final name followed by ".partial".
  const std::string& temporary_path() const { return temporary_; }
  const std::string& final_path() const { return final_; }
  /// Renames the temporary file to the final name; false with `error` set when that fails.
  bool commit(std::string& error);

 private:
  std::string final_;
  std::string temporary_;
  bool committed_ = false;
};

}  // namespace vrenk::tools
