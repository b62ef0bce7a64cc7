#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "common/fatal.hpp"
#include "common/text.hpp"
#include "r2c/detail/frame_line_scan.hpp"
#include "r2c/detail/header_parser.hpp"
#include "r2c/detail/reader_state.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::r2c {

namespace detail {

namespace {

constexpr std::size_t max_depth = 26;  // frames read ahead at most: a day's burst and two
constexpr std::size_t min_depth = 2;

// Frames held ahead for a grid of `rows` x `cols` in `ring_bytes`.
std::size_t depth_for(std::int32_t rows, std::int32_t cols, std::uint64_t ring_bytes) {
  const std::uint64_t frame_bytes =
      static_cast<std::uint64_t>(std::max(rows, 1)) * static_cast<std::uint64_t>(std::max(cols, 1)) * sizeof(float);
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(ring_bytes / frame_bytes, min_depth, max_depth));
}

error file_fault(error::kind code, const std::string& name) {
  error::Fields fields;
  fields.code = code;
  fields.file = name;
  return error(std::move(fields));
}

}  // namespace

ReaderState::ReaderState(const std::string& path, ReadOptions options)
    : path_(path), name_(options.name.empty() ? path : options.name), options_(std::move(options)) {
  open_file(path);
  read_header();
}

ReaderState::~ReaderState() { close(); }

void ReaderState::close() noexcept {
  ahead_.stop();  // the thread reads the file: it ends first
  file_.close();
  ended_ = true;
}

template <typename Step>
auto ReaderState::guarded(Step step) -> decltype(step()) {
  rethrow_fault();
  try {
    return step();
  } catch (const error&) {
    failed_ = std::current_exception();
    close();
    throw;
  } catch (const file_error&) {
    failed_ = std::current_exception();
    close();
    throw;
  }
}

void ReaderState::rethrow_fault() const {
  if (failed_) std::rethrow_exception(failed_);
}

void ReaderState::open_file(const std::string& path) {
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) throw file_fault(error::kind::not_found, name_);
  int error_code = 0;
  // Only a regular file has an end: the frame count would never finish on a pipe or a
  // device such as /dev/urandom, and a directory cannot be read at all.
  if (!std::filesystem::is_regular_file(path, ignored) || !file_.open(path, error_code))
    throw file_fault(error::kind::cannot_open, name_);
}

// Up to ":endHeader", or up to the first line that is neither blank, a comment nor a
// keyword line. A file without ":endHeader" runs into its first frame, whose ":Frame" line
// is then a keyword line of this section: it is remembered, since the file's first frame is
// the first frame line wherever it stands.
void ReaderState::read_header() {
  std::string_view raw;
  for (;;) {
    if (!file_.next(raw)) {
      // A file of no characters has no header to end inside: it holds nothing, no fault.
      if (header_lines_ == 0 && file_.position() == 0) {
        counted_ = ended_ = true;
        return;
      }
      error::Fields fields;
      fields.code = error::kind::header_ends;
      fields.file = name_;
      fields.line_number = header_lines_ + 1;
      throw error(std::move(fields));
    }
    ++header_lines_;
    line_.assign(raw.substr(0, line_capacity));
    if (parse_keyword_line(line_, keyword_line_)) {
      if (keyword_line_.keyword == ":endheader") break;
      if (keyword_line_.keyword == ":frame") {
        if (!frame_in_header_) frame_in_header_ = file_.line_offset();
      } else {
        parse_header_keyword(keyword_line_, header_, source(header_lines_), options_.warning);
      }
    }
    if (!line_.empty() && line_[0] != '#' && line_[0] != ':') break;
  }
  rows_ = header_.rows();
  cols_ = header_.cols();
}

void ReaderState::frame_line_error(std::uint64_t offset) const {
  throw line_error(error::kind::bad_frame_line, source(line_number_at(path_, offset)));
}

// The frame line in `line_`, split in `keyword_line_`, into `frame_`.
void ReaderState::take_frame_line(std::uint64_t offset) {
  // A value that is no number names its line: counted only now, on the way to the error.
  try {
    if (parse_frame_line(keyword_line_.value, frame_, source(0))) return;
  } catch (const error& e) {
    if (e.code() != error::kind::bad_number) throw;
    error::Fields fields = e.fields();
    fields.line_number = line_number_at(path_, offset);
    throw error(std::move(fields));
  }
  frame_line_error(offset);
}

// A line beginning with ':' met by the count: a ":Frame" line is counted, and the last one
// numbered 1 noted.
void ReaderState::count_line(std::string_view text, std::uint64_t offset) {
  line_.assign(text.substr(0, line_capacity));
  if (!parse_keyword_line(line_, keyword_line_) || keyword_line_.keyword != ":frame") return;
  take_frame_line(offset);
  if (frames_ == 0) first_offset_ = offset;
  if (frame_.frame_number == 1) numbered_one_ = frame_.line();
  ++frames_;
}

// Counts from the reader's position to `stop` (a line beginning there or later is not
// taken: it is returned) or to the end of the file. Only lines that begin with ':' are
// split, so data rows pass at memory speed.
std::optional<std::uint64_t> ReaderState::count_to(std::optional<std::uint64_t> stop) {
  std::string_view raw;
  while (file_.next_colon_line(raw)) {
    if (stop && file_.line_offset() >= *stop) return file_.line_offset();
    count_line(raw, file_.line_offset());
  }
  return std::nullopt;
}

// Counts the lines after the header, the second half of a large file on a thread of its
// own, whose lines are then taken in file order as if this thread had read them.
void ReaderState::count_lines() {
  FrameLineScan second_half;
  const std::uint64_t start = file_.position();
  std::error_code size_error;
  const std::uintmax_t size = std::filesystem::file_size(path_, size_error);
  const bool split = options_.threads && !size_error && size > start && size - start >= options_.split_scan_bytes;
  const std::uint64_t middle = start + (split ? (size - start) / 2 : 0);
  if (!split || middle == 0 || !second_half.start(path_, middle)) {
    count_to(std::nullopt);
    return;
  }
  const std::optional<std::uint64_t> stopped_at = count_to(middle);
  if (!stopped_at) return;  // the file ended before the middle
  const FrameLinesFound& found = second_half.finish();
  if (!found.usable) {  // the second half is counted here after all
    file_.seek(*stopped_at);
    count_to(std::nullopt);
    return;
  }
  for (const FrameLinesFound::Line& l : found.lines) count_line(found.text(l), l.offset);
  if (!found.last_line.empty()) {
    line_ = found.last_line;
    parse_keyword_line(line_, keyword_line_);
  }
  if (found.read_failed) throw file_error(path_, "read failed in the frame count scan");
  // The rest of the file is this thread's to count, or the file stands at its end as after
  // one pass.
  file_.seek(found.resume_at ? *found.resume_at : size);
  if (found.resume_at) count_to(std::nullopt);
}

void ReaderState::count() {
  if (counted_) return;
  if (!file_.is_open()) {  // closed by its owner before the count: nothing to read
    counted_ = ended_ = true;
    return;
  }
  frame_.reset_time();
  try {
    count_lines();
  } catch (const file_error&) {
    error::Fields fields;
    fields.code = error::kind::count_failed;
    fields.file = name_;
    fields.line = line_;
    fields.frames_counted = frames_;
    throw error(std::move(fields));
  }
  // Back to the first frame line, wherever it stands; without frames there is nothing to
  // read.
  if (frames_ > 0) {
    if (frame_in_header_) first_offset_ = *frame_in_header_;
    std::string_view raw;
    file_.seek(first_offset_);
    if (!file_.next(raw)) frame_line_error(first_offset_);
    line_.assign(raw.substr(0, line_capacity));
    parse_keyword_line(line_, keyword_line_);
    take_frame_line(first_offset_);
  }
  first_ = frame_;
  waiting_ = frame_;
  waiting_offset_ = first_offset_;
  ended_ = frames_ == 0;
  counted_ = true;
}

std::int64_t ReaderState::frame_count() {
  if (!counted_) guarded([&] { count(); });
  return frames_;
}

std::optional<FrameLine> ReaderState::numbered_one() {
  if (!counted_) guarded([&] { count(); });
  return numbered_one_;
}

std::optional<FrameLine> ReaderState::upcoming() {
  return guarded([&]() -> std::optional<FrameLine> {
    count();
    if (ended_) return std::nullopt;
    return waiting_.line();
  });
}

void ReaderState::prepare() {
  guarded([&] {
    count();
    make_buffers();
  });
}

error ReaderState::grid_fault(error::kind code, std::uint64_t file_size) const {
  error::Fields fields;
  fields.code = code;
  fields.file = name_;
  fields.rows = header_.ycount;
  fields.cols = header_.xcount;
  fields.file_size = file_size;
  return error(std::move(fields));
}

void ReaderState::make_buffers() {
  if (prepared_) return;
  prepared_ = true;
  // A wrong count in a small file must not take the machine's memory. Each value of a frame
  // takes at least one character, so a grid with more values than its file has characters
  // cannot be read from it: it is refused here instead of filling gigabytes of buffer with
  // zeros only to find the data missing. A grid beyond the machine's memory is a lack of
  // memory.
  const std::uint64_t cells = static_cast<std::uint64_t>(rows_) * static_cast<std::uint64_t>(cols_);
  if (rows_ > options_.buffered_rows || cols_ > options_.buffered_cols) {
    std::error_code size_error;
    const std::uintmax_t size = std::filesystem::file_size(path_, size_error);
    if (!size_error && cells > size && GridArray::fits_in_memory(cells * sizeof(float)))
      throw grid_fault(error::kind::grid_beyond_file, size);
  }
  if (start_reading_ahead()) return;
  make_own_buffer();
}

// Frames are read ahead only where it pays (see `ReadOptions`). False when they are not:
// also when the buffers or the thread cannot be had, and frames are then read when they are
// asked for.
bool ReaderState::start_reading_ahead() {
  const std::uint64_t cells = static_cast<std::uint64_t>(rows_) * static_cast<std::uint64_t>(cols_);
  const std::size_t depth = depth_for(rows_, cols_, options_.read_ahead_bytes);
  if (!options_.threads || ended_ || cells < options_.read_ahead_min_cells ||
      static_cast<std::uint64_t>(frames_) < options_.read_ahead_min_laps * depth)
    return false;
  try {
    std::vector<FrameAhead>& buffers = ahead_.buffers();
    buffers.resize(depth);
    for (FrameAhead& frame : buffers) {
      frame.values.create(rows_, cols_);
      frame.next_line.reserve(line_capacity);
    }
    ahead_ended_ = false;
    const std::int64_t before = frames_read_;
    if (ahead_.start([this, before](std::size_t index, FrameAhead& frame) {
          return read_ahead(static_cast<std::int64_t>(index) + before + 1, frame);
        }))
      return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  std::vector<FrameAhead>().swap(ahead_.buffers());
  return false;
}

// The buffer of the frames read on this thread: one the ring no longer uses, or a new one.
void ReaderState::make_own_buffer() {
  if (frame_values_.exists()) return;
  std::vector<FrameAhead>& buffers = ahead_.buffers();
  if (!ahead_.running() && !buffers.empty()) {
    frame_values_ = std::move(buffers.front().values);
    std::vector<FrameAhead>().swap(buffers);
    return;
  }
  try {
    frame_values_.create(rows_, cols_);
  } catch (const std::bad_alloc&) {
    throw grid_fault(error::kind::no_memory, 0);
  }
}

void ReaderState::row_error(const RowFault& fault, std::int64_t frame) const {
  error::Fields fields;
  fields.code = error::kind::bad_row;
  fields.file = name_;
  fields.line_number = fault.at_end ? 0 : line_number_at(path_, fault.line_offset);
  fields.text = fault.text;
  fields.frame = frame;
  fields.row = fault.row;
  fields.value = fault.value;
  throw error(std::move(fields));
}

// One frame's rows and the frame line after them, on the reading thread: as `next` reads
// them when it reads for itself. A fault is thrown to the ring, which holds it for the
// frame it belongs to.
bool ReaderState::read_ahead(std::int64_t number, FrameAhead& frame) {
  if (ahead_ended_) return false;
  frame.asterisks = Asterisks{};
  if (const RowFault fault =
          read_frame_rows(file_, frame.values, rows_, cols_, options_.asterisks_as_nan ? &frame.asterisks : nullptr))
    row_error(fault, number);
  frame.next_found = next_frame_line(file_, frame.next_line, ahead_keyword_, ahead_value_);
  frame.next_offset = file_.line_offset();
  ahead_ended_ = !frame.next_found;
  return true;
}

// After a frame: the frame line that follows it becomes the one waiting, or the file ends.
void ReaderState::take_next_frame_line(bool found, std::uint64_t offset) {
  if (!found) {
    close();
    return;
  }
  take_frame_line(offset);
  waiting_ = frame_;
  waiting_offset_ = offset;
}

std::optional<Frame> ReaderState::next() {
  return guarded([&] { return read_next(); });
}

std::optional<Frame> ReaderState::read_next() {
  count();
  given_ = nullptr;
  if (ended_) return std::nullopt;
  make_buffers();
  frame_.reset_time();
  Frame read;
  read.stamp = waiting_.stamp();
  read.number = frames_read_ + 1;
  read.rows = rows_;
  read.cols = cols_;
  GridArray* values = nullptr;
  bool next_found = false;
  std::uint64_t next_offset = 0;
  if (ahead_.running()) {
    FrameAhead* frame = ahead_.next();
    if (frame == nullptr) throw std::logic_error("r2c::Reader: the frames read ahead ended early in " + name_);
    values = &frame->values;
    read.asterisks = frame->asterisks;
    next_found = frame->next_found;
    if (next_found) {
      line_ = frame->next_line;
      split_line(line_, keyword_line_.keyword, keyword_line_.value);
      next_offset = frame->next_offset;
    }
  } else {
    make_own_buffer();  // read ahead before, and stopped by a seek
    if (const RowFault fault =
            read_frame_rows(file_, frame_values_, rows_, cols_, options_.asterisks_as_nan ? &read.asterisks : nullptr))
      row_error(fault, read.number);
    values = &frame_values_;
    next_found = next_frame_line(file_, line_, keyword_line_.keyword, keyword_line_.value);
    next_offset = file_.line_offset();
  }
  ++frames_read_;
  given_ = values;
  read.values =
      std::span<const float>(values->cells().data(), static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_));
  take_next_frame_line(next_found, next_offset);
  return read;
}

// Frames are read on this thread from here on: the file stands again right after the frame
// line of the frame waiting.
void ReaderState::stop_reading_ahead() {
  if (!ahead_.running()) return;
  ahead_.stop();
  if (ended_) return;
  std::string_view raw;
  file_.seek(waiting_offset_);
  if (!file_.next(raw)) frame_line_error(waiting_offset_);
}

void ReaderState::skip() {
  guarded([&] { skip_next(); });
}

void ReaderState::skip_next() {
  count();
  given_ = nullptr;
  if (ended_) return;
  stop_reading_ahead();
  frame_.reset_time();
  ++frames_read_;
  const bool found = next_frame_line(file_, line_, keyword_line_.keyword, keyword_line_.value);
  take_next_frame_line(found, file_.line_offset());
}

// Back to the first frame, as the count left the reader.
void ReaderState::rewind() {
  stop_reading_ahead();
  given_ = nullptr;
  if (!file_.is_open()) {
    int error_code = 0;
    if (!file_.open(path_, error_code))
      throw file_error(path_, std::string("cannot be opened again - ") + std::strerror(error_code), error_code);
  }
  std::string_view raw;
  file_.seek(first_offset_);
  if (!file_.next(raw)) frame_line_error(first_offset_);
  frame_ = first_;
  waiting_ = first_;
  waiting_offset_ = first_offset_;
  frames_read_ = 0;
  ended_ = false;
}

void ReaderState::seek(std::int64_t number) {
  guarded([&] {
    count();
    if (frames_ == 0) return;
    const std::int64_t before = std::max<std::int64_t>(number, 1) - 1;  // frames to pass over
    if (before < frames_read_) rewind();
    while (!ended_ && frames_read_ < before) skip_next();
  });
}

void ReaderState::exchange_values(ZeroedFloats& cells) {
  if (given_ == nullptr) throw std::logic_error("r2c::Reader::exchange_values: no frame to hand over in " + name_);
  if (cells.size() != given_->cells().size())
    throw std::invalid_argument("r2c::Reader::exchange_values: " + std::to_string(cells.size()) + " cells for " +
                                std::to_string(given_->cells().size()) + " values of a frame of " + name_);
  given_->swap_cells(cells);
}

}  // namespace detail

Reader::Reader(std::unique_ptr<detail::ReaderState> state) : state_(std::move(state)) {}
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;
Reader::~Reader() = default;

Reader Reader::open(const std::string& path, ReadOptions options) {
  return Reader(std::make_unique<detail::ReaderState>(path, std::move(options)));
}

const std::string& Reader::name() const { return state_->name(); }
const Header& Reader::header() const { return state_->header(); }
std::int64_t Reader::frame_count() const { return state_->frame_count(); }
std::optional<FrameLine> Reader::numbered_one() const { return state_->numbered_one(); }
std::optional<FrameLine> Reader::upcoming() const { return state_->upcoming(); }
std::optional<Frame> Reader::next() { return state_->next(); }
void Reader::skip() { state_->skip(); }
void Reader::seek(std::int64_t number) { state_->seek(number); }
std::int64_t Reader::frames_read() const { return state_->frames_read(); }
void Reader::exchange_values(ZeroedFloats& cells) { state_->exchange_values(cells); }
void Reader::prepare() { state_->prepare(); }
void Reader::close() noexcept { state_->close(); }

}  // namespace vrenk::r2c
