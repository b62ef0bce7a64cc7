#pragma once
// File names as they stand in event files, turned into paths of this platform.
#include <cstddef>
#include <string>
#include <string_view>

namespace vrenk {

/// The longest file name an input file may give (a slot of the program's file-name table):
/// a longer one is refused rather than cut, which would name another file.
inline constexpr std::size_t file_name_capacity = 256;

/// The path to open for a file name from an input file: blanks around the name are
/// dropped and a backslash (the separator of projects made on Windows) becomes '/'.
std::string native_path(std::string_view name);

/// Whether a file or directory of that name exists.
bool file_exists(std::string_view name);

/// The path of a name from an input file, relative to `directory` (the working directory
/// when empty) unless it is absolute: `native_path` of the name below the directory. A
/// name of only blanks gives an empty path, which names no file.
std::string path_in(std::string_view directory, std::string_view name);

}  // namespace vrenk
