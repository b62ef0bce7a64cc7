#pragma once
// Reads an r2c file: its header, the count of its frames, then its frames one after the
// other, each with its stamp and its values.
//
//   R2cReader reader(path);                 // opens the file and reads its header
//   const R2cHeader& header = reader.header();
//   reader.count_frames();                  // counts the ":Frame" lines; stands at the first
//   while (reader.has_next()) {
//     const R2cFrame frame = reader.next(); // stamp and values, valid until the next call
//   }
//
// Every fault of the file throws `r2c_error`; a read that fails (an I/O error) throws
// `file_error`. On a machine with a second core, a large file's count is made in two halves
// at once and its frames are read ahead on a thread of their own; a fault met ahead is held
// until the frame it belongs to is asked for, so a reader stops at the same frame, with the
// same error, whether it reads ahead or not.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "common/frame_ring.hpp"
#include "common/grid_array.hpp"
#include "common/line_reader.hpp"
#include "common/keyword_line.hpp"
#include "r2c/frame_rows.hpp"
#include "r2c/r2c_header.hpp"
#include "r2c/r2c_header_parser.hpp"

namespace vrenk {

struct R2cReadOptions {
  /// The file's name in messages, as the caller knows it (a name from a project file);
  /// empty: the path.
  std::string name;
  /// Whether a second core reads ahead and counts the second half of a large file.
  bool threads = second_core_available();
  /// Memory for the frames read ahead: as many as fit, from 2 to 26 frames.
  std::uint64_t read_ahead_bytes = std::uint64_t{24} << 20;
  /// Frames are read ahead only where it pays: frames of at least this many cells (handing
  /// a frame between threads costs about what parsing a few thousand values does: 50 x 50
  /// cells read ahead took 15 % longer than on one thread, 100 x 100 cells 13 to 24 % less),
  std::uint64_t read_ahead_min_cells = 8192;
  /// from a file that holds at least this many times the frames the ring holds (the first
  /// fill of the ring's buffers costs about what reading ahead saves on a file of a few
  /// rings: 400 x 400 cells for 4 days took 4 % longer, for 12 days 11 % less).
  std::uint64_t read_ahead_min_laps = 4;
  /// A file with at least this many bytes after its header is counted in two halves.
  std::uint64_t split_scan_bytes = std::uint64_t{8} << 20;
  /// A grid declared with more values than its file has characters cannot be read from it:
  /// such a grid is refused before its buffers are made, unless it fits within this many
  /// rows and columns (a caller that holds buffers of that size anyway).
  std::int32_t buffered_rows = 0, buffered_cols = 0;
  /// Receives warnings about the header as they arise.
  R2cWarning warning;
  /// Whether a field of asterisks (a value that did not fit when the file was written) is
  /// read as NaN and counted with its frame, instead of being a fault of the row.
  bool asterisks_as_nan = false;
};

/// What the frame count found.
struct R2cFrameCount {
  std::int64_t frames = 0;                  // ":Frame" lines, wherever they stand
  std::optional<FrameHeader> numbered_one;  // the last frame line numbered 1
};

/// A frame as `next` hands it out.
struct R2cFrame {
  FrameStamp stamp;         // from its frame line
  std::int64_t number = 0;  // in file order, from 1
  /// Rows x columns of the header (a negative count is 0). The caller may exchange the
  /// cells for others of the same size (`GridArray::swap_cells`): the reader fills them
  /// anew for a later frame.
  GridArray* values = nullptr;
  /// Fields of asterisks in the frame, read as NaN (with `asterisks_as_nan`).
  AsteriskFields asterisks;
};

class R2cReader {
 public:
  /// Opens the file and reads its header.
  explicit R2cReader(const std::string& path, R2cReadOptions options = {});
  R2cReader(const R2cReader&) = delete;
  R2cReader& operator=(const R2cReader&) = delete;
  /// Stops reading ahead before the file is closed.
  ~R2cReader();

  const std::string& name() const { return name_; }
  const R2cHeader& header() const { return header_; }

  /// Counts the frame lines (lines whose keyword is ":Frame", after the header) and stands
  /// at the first one, whose frame line is then `waiting()`. Once; later calls return the
  /// same count.
  const R2cFrameCount& count_frames();
  /// Makes the frame buffers and starts reading ahead, so that a lack of memory shows now
  /// rather than at the first frame. `next` does it when it was not done.
  void start_reading();

  /// Whether `next` has a frame to read: from the count on (even when it found no frame
  /// line: the first read then finds no rows) until a frame is followed by no frame line.
  bool has_next() const { return counted_ && open_; }
  /// The frame line of the frame that `next` reads.
  const FrameHeader& waiting() const { return waiting_; }
  /// Reads the waiting frame and reads on to the frame line after it; the file is closed
  /// when none follows. Counts the frames first when that was not done. After a fault,
  /// every later call throws the same error again.
  R2cFrame next();
  std::int64_t frames_read() const { return frames_read_; }

  /// Stops reading ahead and closes the file.
  void close() noexcept;

 private:
  struct FrameAhead {
    GridArray values;
    bool next_found = false;  // a frame line follows: `next_line`, at `next_offset`
    std::string next_line;    // cut to the line capacity
    std::uint64_t next_offset = 0;
    AsteriskFields asterisks;
  };

  R2cFrame read_next();
  void open_file(const std::string& path);
  void read_header();
  bool read_ahead(std::size_t index, FrameAhead& frame);
  void take_frame_line(std::uint64_t offset);
  [[noreturn]] void frame_line_error(std::uint64_t offset) const;
  [[noreturn]] void row_error(const RowFault& fault, std::int64_t frame) const;
  LineSource source(std::int64_t line_number) const { return LineSource{name_, line_, line_number}; }

  std::string path_;
  std::string name_;
  R2cReadOptions options_;
  LineReader file_;
  R2cHeader header_;
  std::int64_t header_lines_ = 0;  // lines of the header section
  FrameHeader frame_;              // the frame line parsed last
  FrameHeader waiting_;            // the frame line of the frame to be read next
  R2cFrameCount count_;
  std::optional<std::uint64_t> frame_in_header_;  // a frame line met before ":endHeader"
  bool counted_ = false;
  bool prepared_ = false;
  bool open_ = true;
  std::int32_t rows_ = 0, cols_ = 0;  // of each frame: the header's counts, a negative count 0
  std::int64_t frames_read_ = 0;
  std::exception_ptr failed_;  // the fault that ended the reading
  // Work texts, kept so that the per-frame paths do not allocate.
  std::string line_;
  KeywordLine keyword_line_;
  GridArray frame_values_;                   // the frame read last, when frames are not read ahead
  bool ahead_ended_ = false;                 // the reading thread met the file's end
  std::string ahead_keyword_, ahead_value_;  // its work texts
  FrameRing<FrameAhead> ahead_;              // reads `file_` while it runs
};

}  // namespace vrenk
