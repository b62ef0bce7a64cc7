#pragma once
// A file of the report written under a temporary name and renamed into place, so that a
// failed write leaves no half file under the final name.
#include <filesystem>
#include <functional>
#include <iosfwd>

namespace vrenk::report {

/// Writes `folder`/`name` through `write`; false, with a message on standard error, when it
/// cannot be written.
bool write_report_file(const std::filesystem::path& folder, const char* name,
                       const std::function<void(std::ostream&)>& write);

}  // namespace vrenk::report
