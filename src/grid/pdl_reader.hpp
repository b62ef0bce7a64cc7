#pragma once
// The point data locations (pdl) header: the grid of the run.
#include <cstdint>

#include "common/run_state.hpp"

namespace vrenk {

/// Reads the header of the pdl file named in `fln` slot 3 into `run.pdl_grid` (new
/// layout) and returns the grid's column count `ixr` and row count `iyr`. `ng` is echoed.
void inpgrd(Run& run, std::int32_t& ixr, std::int32_t& iyr, std::int32_t ng);

}  // namespace vrenk
