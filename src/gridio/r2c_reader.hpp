#pragma once
// The r2c reader: header mode opens a file and fixes its frame hours; frame mode reads
// the frame that is due at the caller's hour into `run.inarray`.
#include <cstdint>

#include "common/run_state.hpp"
#include "gridio/r2c_reader_state.hpp"

namespace vrenk {

/// `mode` '1': header mode; any other character: frame mode. In frame mode `found` is set
/// to true only when a frame was read into `run.inarray`.
void read_r2c(Run& run, R2cReaderState& state, std::int32_t unit, std::int32_t fln_no, char mode,
              std::int32_t hour, bool& found);

}  // namespace vrenk
