#pragma once
// The program's r2c reading: header mode opens a file under a handle and fixes its frame
// hours; frame mode hands out the frame that is due at the caller's hour. Messages,
// warnings and stops are the program's: the file's faults come from the r2c library as
// `r2c::error` and are told here in the program's lines.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "gridio/r2c_reader_state.hpp"
#include "r2c/r2c.hpp"

namespace vrenk {

/// A frame read in frame mode, on the file's own grid; none when no frame of the file was
/// due. Its values stay valid until the next call for the unit; the caller may take them
/// over with the unit's reader (`r2c::Reader::exchange_values`).
using FrameRead = std::optional<r2c::Frame>;

/// A fault of an input told in the program's lines, for a tool that follows the program's
/// reading (`R2cReaderState::stop_run_on_error` off).
class input_fault : public r2c::error {
 public:
  input_fault(const r2c::error& fault, std::vector<std::string> lines)
      : r2c::error(fault.fields()), lines_(std::move(lines)) {}
  /// The lines the program writes for it.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

/// Header mode for the file named in `run.fln[fln_no]`, opened under `unit`: its header,
/// the check of its grid against the run's, its frame count (which fixes the time
/// reference when it has a frame numbered 1), its first frame made due at hour 1, and its
/// frame buffers.
void open_r2c_input(Run& run, R2cReaderState& state, std::int32_t unit, std::int32_t fln_no);

/// Frame mode for the file open on `unit` (named in `run.fln[fln_no]`): the frame due at
/// `hour`, if any. The unit then holds the stamp and hour of the file's next frame, or the
/// file is closed after its last. A file without frame lines has its one read at hour 1,
/// which finds no rows where it expects them.
FrameRead read_frame(Run& run, R2cReaderState& state, std::int32_t unit, std::int32_t fln_no, std::int32_t hour);

}  // namespace vrenk
