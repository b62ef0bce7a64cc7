#pragma once
// The program's r2c reading: header mode opens a file under a handle and fixes its frame
// hours; frame mode reads the frame that is due at the caller's hour, either handed out
// (`read_frame`) or copied into `run.inarray` (`read_r2c`). Messages, warnings and stops
// are the program's: the file's faults come from the r2c library as `r2c_error` and are
// written to the console here.
#include <cstdint>

#include "common/grid_array.hpp"
#include "common/run_state.hpp"
#include "gridio/r2c_reader_state.hpp"

namespace vrenk {

/// A frame read in frame mode: its values on the file's own grid and its stamp.
struct FrameRead {
  // None: no frame of the file was due. The caller may take the values by exchanging the
  // array's cells for others of the same size: the reader fills them anew for a later frame.
  GridArray* values = nullptr;
  FrameStamp stamp;
  explicit operator bool() const { return values != nullptr; }
};

/// Header mode for the file named in `run.fln[fln_no]`, opened under `unit`: its header,
/// the check of its grid against the run's, its frame count (which fixes the time
/// reference when it has a frame numbered 1), and its first frame made due at hour 1.
/// Sets `run.nextframe` and the geometry of the file in hand (`run.geometry`).
void open_r2c_input(Run& run, R2cReaderState& state, std::int32_t unit, std::int32_t fln_no);

/// Frame mode for the file open on `unit` (named in `run.fln[fln_no]`): the frame due at
/// `hour`, if any. The unit then holds the stamp and hour of the file's next frame, or the
/// file is closed after its last. The values stay valid until the next call for the unit.
FrameRead read_frame(Run& run, R2cReaderState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t hour);

/// `mode` '1': header mode, and `run.inarray` made large enough for the file's grid; any
/// other character: frame mode, the frame copied into `run.inarray`. In frame mode `found`
/// is set to true only when a frame was read.
void read_r2c(Run& run, R2cReaderState& state, std::int32_t unit, std::int32_t fln_no, char mode, std::int32_t hour,
              bool& found);

}  // namespace vrenk
