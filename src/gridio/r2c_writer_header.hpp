#pragma once
// The header of an r2c output file: one fixed layout of keyword, comment and value lines.
#include <cstdint>
#include <ctime>

#include "common/output_file.hpp"
#include "common/run_state.hpp"

namespace vrenk {

/// Writes the header lines, from the first "#" line to ":endHeader", with the values of
/// `run.out_header`, `run.geometry` and `run.comments`; `now` is the creation time. With
/// `debug_level` above 0 each header comment line is also written to the console.
/// The caller has checked that `hdrcomment_count` entries exist.
void write_r2c_header(Run& run, OutputFile& file, std::int32_t no_classes, const std::tm& now);

}  // namespace vrenk
