#pragma once
// What a `Reader` holds: the open file, its header, the frame count, the frame line of the
// frame to be read next, the buffers of the frames and the ring that reads them ahead.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "common/frame_ring.hpp"
#include "common/grid_array.hpp"
#include "common/keyword_line.hpp"
#include "common/line_reader.hpp"
#include "r2c/detail/frame_line.hpp"
#include "r2c/detail/frame_rows.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::r2c::detail {

class ReaderState {
 public:
  /// Opens the file and reads its header.
  ReaderState(const std::string& path, ReadOptions options);
  ReaderState(const ReaderState&) = delete;
  ReaderState& operator=(const ReaderState&) = delete;
  /// Stops reading ahead before the file is closed.
  ~ReaderState();

  const std::string& name() const { return name_; }
  const Header& header() const { return header_; }

  std::int64_t frame_count();
  std::optional<FrameLine> numbered_one();
  std::optional<FrameLine> upcoming();
  std::optional<Frame> next();
  void skip();
  void seek(std::int64_t number);
  void exchange_values(ZeroedFloats& cells);
  void prepare();
  std::int64_t frames_read() const { return frames_read_; }
  void close() noexcept;

 private:
  struct FrameAhead {
    GridArray values;
    bool next_found = false;  // a frame line follows: `next_line`, at `next_offset`
    std::string next_line;    // cut to the line capacity
    std::uint64_t next_offset = 0;
    Asterisks asterisks;
  };

  // Runs `step`; a fault it throws ends the reading: it is kept, thrown again by every later
  // call that reads, and the file is closed.
  template <typename Step>
  auto guarded(Step step) -> decltype(step());
  void rethrow_fault() const;

  void open_file(const std::string& path);
  void read_header();
  void count();
  void count_lines();
  std::optional<std::uint64_t> count_to(std::optional<std::uint64_t> stop);
  void count_line(std::string_view text, std::uint64_t offset);
  void make_buffers();
  bool start_reading_ahead();
  void make_own_buffer();
  error grid_fault(error::kind code, std::uint64_t file_size) const;
  std::optional<Frame> read_next();
  void skip_next();
  void rewind();
  void stop_reading_ahead();
  bool read_ahead(std::int64_t number, FrameAhead& frame);
  void take_frame_line(std::uint64_t offset);
  void take_next_frame_line(bool found, std::uint64_t offset);
  [[noreturn]] void frame_line_error(std::uint64_t offset) const;
  [[noreturn]] void row_error(const RowFault& fault, std::int64_t frame) const;
  LineSource source(std::int64_t line_number) const { return LineSource{name_, line_, line_number}; }

  std::string path_;
  std::string name_;
  ReadOptions options_;
  LineReader file_;
  Header header_;
  std::int64_t header_lines_ = 0;  // lines of the header section
  std::int32_t rows_ = 0, cols_ = 0;

  // The count.
  bool counted_ = false;
  std::int64_t frames_ = 0;                       // ":Frame" lines, wherever they stand
  std::optional<FrameLine> numbered_one_;         // the last of them numbered 1
  std::optional<std::uint64_t> frame_in_header_;  // a frame line met before ":endHeader"
  std::uint64_t first_offset_ = 0;                // where the first frame line begins
  FrameHeader first_;                             // what it says

  // The frame to be read next.
  FrameHeader frame_;    // the frame line parsed last
  FrameHeader waiting_;  // the frame line of the frame to be read next
  std::uint64_t waiting_offset_ = 0;
  bool ended_ = false;  // no frame is left
  std::int64_t frames_read_ = 0;
  GridArray* given_ = nullptr;  // the values of the frame given last, while they are valid

  bool prepared_ = false;
  std::exception_ptr failed_;  // the fault that ended the reading

  // Work texts, kept so that the per-frame paths do not allocate.
  std::string line_;
  KeywordLine keyword_line_;
  GridArray frame_values_;                   // the frame read last, when frames are not read ahead
  bool ahead_ended_ = false;                 // the reading thread met the file's end
  std::string ahead_keyword_, ahead_value_;  // its work texts
  FrameRing<FrameAhead> ahead_;              // reads `file_` while it runs
};

}  // namespace vrenk::r2c::detail
