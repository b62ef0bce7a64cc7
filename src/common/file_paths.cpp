/*
 * Turns file names from input files into paths: trims them, makes backslashes into slashes, and
 * joins them below a directory unless they are absolute.
 */
#include "common/file_paths.hpp"

#include <sys/stat.h>

#include "common/text.hpp"

namespace vrenk {

std::string native_path(std::string_view name) {
  std::string path(trim(name));
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

bool file_exists(std::string_view name) {
  const std::string path = native_path(name);
  if (path.empty()) return false;
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string path_in(std::string_view directory, std::string_view name) {
  std::string path = native_path(name);
  // An empty name, an empty directory or an absolute name is returned as it is; directory "data"
  // with name "a\b.r2c" gives "data/a/b.r2c".
  if (path.empty() || directory.empty() || path.front() == '/') return path;
  std::string joined(directory);
  if (joined.back() != '/') joined += '/';
  return joined + path;
}

}  // namespace vrenk
