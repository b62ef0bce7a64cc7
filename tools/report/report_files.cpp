/*
 * Writes one report file through the caller's callback into a ReplacedFile, commits it only if the
 * stream stayed good, and otherwise says why on standard error and returns false.
 */
#include "report_files.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "common/fatal.hpp"
#include "common/replaced_file.hpp"

namespace vrenk::report {

bool write_report_file(const std::filesystem::path& folder, const char* name,
                       const std::function<void(std::ostream&)>& write) {
  ReplacedFile file((folder / name).string());
  {
    std::ofstream out(file.path(), std::ios::binary);
    if (out) {
      write(out);
      out.close();
    }
    // Tested after close, so a failed open and a failure at the final flush both end here.
    if (!out) {
      std::fprintf(stderr, "vrenk_report: cannot write %s: %s\n", file.path().c_str(), std::strerror(errno));
      return false;
    }
  }
  try {
    file.commit();
  } catch (const file_error& e) {
    std::fprintf(stderr, "vrenk_report: %s: %s\n", e.path.c_str(), e.what());
    return false;
  }
  return true;
}

}  // namespace vrenk::report
