#pragma once
// The r2c reader: header mode opens a file and fixes its frame hours; frame mode reads
// the frame that is due at the caller's hour, either handed out (`read_frame`) or copied
// into `run.inarray` (`read_r2c`).
#include <cstdint>

#include "common/run_state.hpp"
#include "gridio/r2c_reader_state.hpp"

namespace vrenk {

/// A frame read in frame mode: its values on the file's own grid (0 beyond it) and its stamp.
struct FrameRead {
  // None: no frame of the file was due. The caller may take the values by exchanging the
  // array's cells for others of the same size: the reader fills them anew for a later frame.
  GridArray* values = nullptr;
  FrameStamp stamp;
  explicit operator bool() const { return values != nullptr; }
};

/// Frame mode for the file open on `unit` (named in `run.fln[fln_no]`): the frame due at
/// `hour`, if any. The unit then holds the stamp and hour of the file's next frame, or the
/// file is closed after its last. The values stay valid until the next call for the unit.
FrameRead read_frame(Run& run, R2cReaderState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t hour);

/// `mode` '1': header mode; any other character: frame mode. In frame mode `found` is set
/// to true only when a frame was read into `run.inarray`.
void read_r2c(Run& run, R2cReaderState& state, std::int32_t unit, std::int32_t fln_no, char mode, std::int32_t hour,
              bool& found);

}  // namespace vrenk
