#include "r2c/r2c_reader.hpp"

#include <algorithm>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "common/fatal.hpp"
#include "common/free_line.hpp"
#include "common/text.hpp"
#include "r2c/frame_line.hpp"
#include "r2c/frame_line_scan.hpp"
#include "r2c/r2c_error.hpp"

namespace vrenk {

namespace {

constexpr std::size_t max_depth = 26;  // frames read ahead at most: a day's burst and two
constexpr std::size_t min_depth = 2;

// Frames held ahead for a grid of `rows` x `cols` in `ring_bytes`.
std::size_t depth_for(std::int32_t rows, std::int32_t cols, std::uint64_t ring_bytes) {
  const std::uint64_t frame_bytes =
      static_cast<std::uint64_t>(std::max(rows, 1)) * static_cast<std::uint64_t>(std::max(cols, 1)) * sizeof(float);
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(ring_bytes / frame_bytes, min_depth, max_depth));
}

[[noreturn]] void no_memory(const std::string& name) {
  throw r2c_error(r2c_error::kind::no_memory, name, {"Error with allocation of inarray in read_r2c"});
}

}  // namespace

R2cReader::R2cReader(const std::string& path, R2cReadOptions options)
    : path_(path), name_(options.name.empty() ? path : options.name), options_(std::move(options)) {
  open_file(path);
  read_header();
}

R2cReader::~R2cReader() { close(); }

void R2cReader::close() noexcept {
  ahead_.stop();  // the thread reads the file: it ends first
  file_.close();
  open_ = false;
}

void R2cReader::open_file(const std::string& path) {
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored))
    throw r2c_error(
        r2c_error::kind::not_found, name_,
        {"Attempting to open file name ", first_chars(name_, 72), "but it is not found (in this location)"});
  int error_code = 0;
  // Only a regular file has an end: the frame count would never finish on a pipe or a
  // device such as /dev/urandom, and a directory cannot be read at all.
  if (!std::filesystem::is_regular_file(path, ignored) || !file_.open(path, error_code))
    throw r2c_error(r2c_error::kind::cannot_open, name_,
                    {"Problems opening file", first_chars(name_, 72), " Stopped in read_r2c @ 89"});
}

// Up to ":endHeader", or up to the first line that is neither blank, a comment nor a
// keyword line. A file without ":endHeader" runs into its first frame, whose ":Frame" line
// is then a keyword line of this section: it is remembered, since the file's first frame is
// the first frame line wherever it stands.
void R2cReader::read_header() {
  std::string_view raw;
  std::vector<std::string> said;
  for (;;) {
    if (!file_.next(raw))
      throw r2c_error(
          r2c_error::kind::header_ends, name_,
          {"ERROR: Premature EndOfFile encountered", free_line("FILE=", name_), " Stopped in read_r2c @115"})
          .at(header_lines_ + 1, "");
    ++header_lines_;
    line_.assign(raw.substr(0, line_capacity));
    if (parse_keyword_line(line_, keyword_line_)) {
      if (keyword_line_.keyword == ":endheader") break;
      if (keyword_line_.keyword == ":frame" && !frame_in_header_) frame_in_header_ = file_.line_offset();
      if (!parse_header_keyword(keyword_line_, header_, source(header_lines_), said, options_.warning)) {
        said.insert(said.end(), {"ERROR parsing " + name_, "   in line: " + std::string(trim_right(line_)),
                                 free_line("FILE=", name_), " Stopped in read_r2c @ 137"});
        throw r2c_error(r2c_error::kind::bad_header_line, name_, std::move(said))
            .at(header_lines_, std::string(trim_right(line_)));
      }
    }
    if (!line_.empty() && line_[0] != '#' && line_[0] != ':') break;
  }
  rows_ = std::max(header_.ycount, 0);
  cols_ = std::max(header_.xcount, 0);
}

void R2cReader::frame_line_error(std::uint64_t offset) const {
  const std::string in_line(trim_right(line_));
  throw r2c_error(
      r2c_error::kind::bad_frame_line, name_,
      {"ERROR parsing " + name_, "   in line: " + in_line, free_line("FILE=", name_), " Stopped in read_r2c @ 208"})
      .at(line_number_at(path_, offset), in_line);
}

// The frame line in `line_`, split in `keyword_line_`, into `frame_`.
void R2cReader::take_frame_line(std::uint64_t offset) {
  // A value that is no number names its line: counted only now, on the way to the error.
  try {
    if (parse_frame_line(keyword_line_.value, frame_, source(0))) return;
  } catch (const r2c_error& e) {
    if (e.code() != r2c_error::kind::bad_value) throw;
    throw r2c_error(e).at(line_number_at(path_, offset), e.text());
  }
  frame_line_error(offset);
}

const R2cFrameCount& R2cReader::count_frames() {
  if (counted_) return count_;
  counted_ = true;
  frame_.reset_time();
  std::string_view raw;
  // Every ":Frame" line; the last one numbered 1 is noted. Only lines that begin with ':'
  // are split, so data rows pass at memory speed.
  std::uint64_t first_frame = 0;
  const auto take_colon_line = [&](std::string_view text, std::uint64_t offset) {
    line_.assign(text.substr(0, line_capacity));
    if (!parse_keyword_line(line_, keyword_line_) || keyword_line_.keyword != ":frame") return;
    take_frame_line(offset);
    if (count_.frames == 0) first_frame = offset;
    if (frame_.frame_number == 1) count_.numbered_one = frame_;
    ++count_.frames;
  };
  // Scans from the reader's position to `stop` (a line beginning there or later is not
  // taken: it is returned) or to the end of the file.
  const auto scan_to = [&](std::optional<std::uint64_t> stop) -> std::optional<std::uint64_t> {
    while (file_.next_colon_line(raw)) {
      if (stop && file_.line_offset() >= *stop) return file_.line_offset();
      take_colon_line(raw, file_.line_offset());
    }
    return std::nullopt;
  };
  try {
    FrameLineScan second_half;
    const std::uint64_t start = file_.position();
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(path_, size_error);
    const bool split = options_.threads && !size_error && size > start && size - start >= options_.split_scan_bytes;
    const std::uint64_t middle = start + (split ? (size - start) / 2 : 0);
    if (split && middle > 0 && second_half.start(path_, middle)) {
      const std::optional<std::uint64_t> stopped_at = scan_to(middle);
      const FrameLinesFound& found = second_half.finish();
      if (!found.usable) {  // the second half is scanned here after all
        if (stopped_at) {
          file_.seek(*stopped_at);
          scan_to(std::nullopt);
        }
      } else if (stopped_at) {
        for (const FrameLinesFound::Line& l : found.lines) take_colon_line(found.text(l), l.offset);
        if (!found.last_line.empty()) {
          line_ = found.last_line;
          parse_keyword_line(line_, keyword_line_);
        }
        if (found.read_failed) throw file_error(path_, "read failed in the frame count scan");
        // The rest of the file is this thread's to scan, or the file stands at its end as
        // after one pass (a file without frames is read on from there).
        file_.seek(found.resume_at ? *found.resume_at : size);
        if (found.resume_at) scan_to(std::nullopt);
      }
    } else {
      scan_to(std::nullopt);
    }
  } catch (const file_error&) {
    throw r2c_error(
        r2c_error::kind::scan_failed, name_,
        {"ERROR: Premature EndOfFile encountered", free_line("FILE=", name_), free_line("frame count =", count_.frames),
         "last line read:", std::string(trim_right(line_)), " Stopped in read_r2c @ 186"})
        .at(0, std::string(trim_right(line_)));
  }
  header_.frame_count = static_cast<std::int32_t>(std::min<std::int64_t>(count_.frames, INT32_MAX));

  // Back to the first frame line; without frames the file stays at its end.
  if (count_.frames > 0) {
    const std::uint64_t first = frame_in_header_ ? *frame_in_header_ : first_frame;
    file_.seek(first);
    if (!file_.next(raw)) frame_line_error(first);
    line_.assign(raw.substr(0, line_capacity));
    parse_keyword_line(line_, keyword_line_);
    take_frame_line(first);
  }
  waiting_ = frame_;
  return count_;
}

void R2cReader::start_reading() {
  if (prepared_) return;
  count_frames();
  prepared_ = true;
  // A wrong count in a small file must not take the machine's memory. Each value of a frame
  // takes at least one character, so a grid with more values than its file has characters
  // cannot be read from it: it is refused here instead of filling gigabytes of buffer with
  // zeros only to find the data missing. A grid beyond the machine's memory gets the
  // allocation message.
  if (rows_ > options_.buffered_rows || cols_ > options_.buffered_cols) {
    const std::uint64_t values = static_cast<std::uint64_t>(rows_) * static_cast<std::uint64_t>(cols_);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path_, error);
    if (!error && values > size && GridArray::fits_in_memory(values * sizeof(float)))
      throw r2c_error(
          r2c_error::kind::grid_beyond_file, name_,
          {free_line("ERROR:", name_, "declares a grid of", header_.ycount, "rows x", header_.xcount, "columns,"),
           free_line("more values than its", size, "characters can hold"),
           " Stopped in read_r2c: grid larger than its file"});
  }
  const std::uint64_t cells = static_cast<std::uint64_t>(rows_) * static_cast<std::uint64_t>(cols_);
  const std::size_t depth = depth_for(rows_, cols_, options_.read_ahead_bytes);
  if (options_.threads && count_.frames > 0 && cells >= options_.read_ahead_min_cells &&
      static_cast<std::uint64_t>(count_.frames) >= options_.read_ahead_min_laps * depth) {
    // When the buffers or the thread cannot be had, frames are read when they are asked for.
    try {
      std::vector<FrameAhead>& buffers = ahead_.buffers();
      buffers.resize(depth);
      for (FrameAhead& frame : buffers) {
        frame.values.create(rows_, cols_);
        frame.next_line.reserve(line_capacity);
      }
      if (ahead_.start([this](std::size_t index, FrameAhead& frame) { return read_ahead(index, frame); })) return;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    std::vector<FrameAhead>().swap(ahead_.buffers());
  }
  try {
    frame_values_.create(rows_, cols_);
  } catch (const std::bad_alloc&) {
    no_memory(name_);
  }
}

void R2cReader::row_error(const RowFault& fault, std::int64_t frame) const {
  const std::int64_t line = fault.at_end ? 0 : line_number_at(path_, fault.line_offset);
  std::vector<std::string> lines{free_line("ERROR: row", fault.row, "of frame", frame, "of", name_, "cannot be read:"),
                                 fault.at_end
                                     ? free_line("the file ends before value", fault.value, "of the row")
                                     : free_line("value", fault.value, "of the row, '" + fault.text + "' on line", line,
                                                 "of the file, is not a number")};
  throw r2c_error(r2c_error::kind::bad_row, name_, std::move(lines))
      .at(line, fault.text)
      .in_row(frame, fault.row, fault.value);
}

// One frame's rows and the frame line after them, on the reading thread: as `next` reads
// them when it reads for itself. A fault is thrown to the ring, which holds it for the
// frame it belongs to.
bool R2cReader::read_ahead(std::size_t index, FrameAhead& frame) {
  if (ahead_ended_) return false;
  frame.asterisks = AsteriskFields{};
  if (const RowFault fault =
          read_frame_rows(file_, frame.values, rows_, cols_, options_.asterisks_as_nan ? &frame.asterisks : nullptr))
    row_error(fault, static_cast<std::int64_t>(index) + 1);
  frame.next_found = next_frame_line(file_, frame.next_line, ahead_keyword_, ahead_value_);
  frame.next_offset = file_.line_offset();
  ahead_ended_ = !frame.next_found;
  return true;
}

R2cFrame R2cReader::next() {
  if (failed_) std::rethrow_exception(failed_);
  try {
    return read_next();
  } catch (const r2c_error&) {
    failed_ = std::current_exception();
    close();
    throw;
  } catch (const file_error&) {
    failed_ = std::current_exception();
    close();
    throw;
  }
}

R2cFrame R2cReader::read_next() {
  start_reading();  // counts the frames first when that was not done
  if (!has_next()) throw std::logic_error("R2cReader::next: no frame left in " + name_);
  frame_.reset_time();
  R2cFrame read;
  read.stamp = waiting_.stamp();
  read.number = frames_read_ + 1;
  bool next_found = false;
  std::uint64_t next_offset = 0;
  if (ahead_.running()) {
    FrameAhead* frame = ahead_.next();
    if (frame == nullptr) throw std::logic_error("R2cReader::next: the frames read ahead ended early in " + name_);
    read.values = &frame->values;
    read.asterisks = frame->asterisks;
    next_found = frame->next_found;
    if (next_found) {
      line_ = frame->next_line;
      split_line(line_, keyword_line_.keyword, keyword_line_.value);
      next_offset = frame->next_offset;
    }
  } else {
    if (const RowFault fault =
            read_frame_rows(file_, frame_values_, rows_, cols_, options_.asterisks_as_nan ? &read.asterisks : nullptr))
      row_error(fault, read.number);
    read.values = &frame_values_;
    next_found = next_frame_line(file_, line_, keyword_line_.keyword, keyword_line_.value);
    next_offset = file_.line_offset();
  }
  ++frames_read_;
  if (!next_found) {
    close();
    return read;
  }
  take_frame_line(next_offset);
  waiting_ = frame_;
  return read;
}

}  // namespace vrenk
