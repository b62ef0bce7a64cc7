#pragma once
// The header of an r2c file as the writer produces it: the suite's one layout of keyword,
// comment and value lines.
#include <ctime>

#include "common/output_file.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::r2c::detail {

/// Writes the header lines, from the first "#" line to ":endHeader", with `created` as the
/// ":CreationDate".
void write_header(const Header& header, const std::tm& created, OutputFile& file);

}  // namespace vrenk::r2c::detail
