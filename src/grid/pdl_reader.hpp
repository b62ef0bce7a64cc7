#pragma once
// The program's pdl reading: `read_pdl_header` for the pdl file named in the file-name
// table, with the program's console lines, debug-log echo and stops.
#include <cstdint>

#include "common/run_state.hpp"

namespace vrenk {

/// Reads the header of the pdl file named in `fln` slot 3 into `run.pdl_grid` (keyword
/// layout) and returns the grid's column count `ixr` and row count `iyr`. `ng` is echoed.
/// The old one-line layout leaves `run.pdl_grid` as it was; its "iostat=" line shows 0,
/// -1 when the file has no first line, or the number of the first field (1 to 15) that is
/// not a number. A file that cannot be opened or read, or an old-layout grid that cannot be
/// counted (a spacing of 0, a maximum below its minimum), stops the run after the echo of
/// what was read before the fault.
void inpgrd(Run& run, std::int32_t& ixr, std::int32_t& iyr, std::int32_t ng);

}  // namespace vrenk
