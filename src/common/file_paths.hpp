#pragma once
// File names as they stand in event files, turned into paths of this platform.
#include <string>
#include <string_view>

namespace vrenk {

/// The path to open for a file name from an input file: blanks around the name are
/// dropped and a backslash (the separator of projects made on Windows) becomes '/'.
std::string native_path(std::string_view name);

/// Whether a file or directory of that name exists.
bool file_exists(std::string_view name);

}  // namespace vrenk
