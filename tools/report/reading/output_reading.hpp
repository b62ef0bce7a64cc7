#pragma once
// The merged output of an event read beside its inputs, frame by frame through the r2c
// library: each output frame is looked for by the stamp of the hourly frame it was made
// from, as vrenk writes a day's frames in the order of their hours.
#include <optional>
#include <string>

#include "r2c/r2c.hpp"
#include "reading/file_records.hpp"

namespace vrenk::report {

class OutputReading {
 public:
  /// Opens the output that the last run left of the event whose output is named `name`
  /// (NAME.partial when that run stopped inside the event, else NAME), and notes whether
  /// it is older than one of the event's inputs. `run_went_past`: the run went on to a
  /// later event, so it closed this event's output under NAME; a NAME.partial beside it is a
  /// later event's that writes to the same file.
  OutputReading(const project::ProjectFile& name, const InputRecord& hourly, const InputRecord& daily,
                bool run_went_past);

  const OutputRecord& record() const { return record_; }

  /// The output's next frame when it carries `stamp`, else nothing. A file that ends inside
  /// its last frame becomes `truncated`, one with a bad frame before it `unreadable`.
  /// Fields of asterisks are read as NaN and counted.
  const r2c::Frame* frame_with_stamp(const FrameStamp& stamp);

 private:
  OutputRecord record_;
  std::optional<r2c::Reader> reader_;
  r2c::Frame frame_;  // the frame read last
};

}  // namespace vrenk::report
