#pragma once
// The r2c writer: header mode creates the file and writes its header, frame mode
// appends one frame of `run.outarray`.
#include <cstdint>

#include "common/run_state.hpp"

namespace vrenk {

/// The output files open under their handle numbers.
struct R2cWriterState;

void write_r2c(Run& run, R2cWriterState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t no_frames,
               std::int32_t no_classes, std::int32_t frame_no, std::int32_t class_no, std::int32_t format_no);

}  // namespace vrenk
