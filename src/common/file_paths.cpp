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

}  // namespace vrenk
