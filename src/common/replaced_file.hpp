#pragma once
// An output that appears under its name only when it is complete. It is written under the
// name followed by ".partial", in the same directory (so that the rename stays on one file
// system), and renamed over the name by `commit`. A name that exists but is no regular file
// (a device such as /dev/null, a directory) and a name without a file part are written as
// they stand: they cannot be replaced by a rename.
//
// Every output of every program goes through this: vrenk's r2c outputs, and the files the
// tools write.
#include <string>

namespace vrenk {

class ReplacedFile {
 public:
  /// What becomes of the temporary file when the output is dropped before its commit: a
  /// tool removes it (a failed run leaves no half file); vrenk keeps it, flushed, as the
  /// record of how far a stopped run got.
  enum class Unfinished { removed, kept };

  explicit ReplacedFile(std::string final_path, Unfinished unfinished = Unfinished::removed);
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;
  ~ReplacedFile();

  /// The name to write to: the final name followed by ".partial", or the final name itself
  /// when it cannot be replaced by a rename.
  const std::string& path() const { return in_place_ ? final_ : temporary_; }
  const std::string& final_path() const { return final_; }
  /// The name followed by ".partial", whether it is written or not.
  const std::string& temporary_path() const { return temporary_; }
  bool in_place() const { return in_place_; }

  /// Gives the complete output its name; throws `file_error` when the rename fails.
  void commit();
  bool committed() const { return committed_; }

 private:
  std::string final_;
  std::string temporary_;
  bool in_place_ = false;
  Unfinished unfinished_;
  bool committed_ = false;
};

/// The name under which an output named `path` is written until it is complete.
std::string partial_path_of(const std::string& path);

}  // namespace vrenk
