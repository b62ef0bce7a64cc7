#include "project/event_inputs.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/file_paths.hpp"
#include "common/held_room.hpp"
#include "common/line_reader.hpp"
#include "common/worker_thread.hpp"

namespace vrenk::project {

namespace {

bool differs(float a, float b) { return std::fabs(a - b) > 0.001f; }

GridComparison compare_grids(const r2c::Header& header, const GridDefinition& pdl) {
  GridComparison c;
  // The header's values as the suite holds them: 32-bit reals.
  c.file = {header.xorigin.single(), header.yorigin.single(), header.xdelta.single(), header.ydelta.single()};
  c.pdl = {pdl.xorigin, pdl.yorigin, pdl.xdelta, pdl.ydelta};
  c.file_counts = {header.xcount, header.ycount};
  c.pdl_counts = {pdl.xcount, pdl.ycount};
  for (std::size_t i = 0; i < 4; ++i) c.differs[i] = differs(c.file[i], c.pdl[i]);
  c.differs[4] = c.file_counts[0] != c.pdl_counts[0];
  c.differs[5] = c.file_counts[1] != c.pdl_counts[1];
  return c;
}

r2c::error fault_of(r2c::error::kind code, const std::string& name) {
  r2c::error::Fields fields;
  fields.code = code;
  fields.file = name;
  return r2c::error(std::move(fields));
}

// The one read of a file without frame lines, at hour 1: the file stands at its end, so its
// first row is not there; a grid without rows reads as a frame of nothing.
r2c::Frame read_without_frame_lines(const InputTally& tally) {
  if (tally.rows > 0) {
    r2c::error::Fields fields;
    fields.code = r2c::error::kind::bad_row;
    fields.file = tally.file.name;
    fields.frame = 1;
    fields.row = 1;
    fields.value = 1;
    throw r2c::error(std::move(fields));
  }
  r2c::Frame frame;
  frame.number = 1;
  frame.cols = tally.cols;
  return frame;
}

void note_read(InputTally& tally, const FrameStamp& stamp) {
  if (!tally.any_read) tally.first_stamp = stamp;
  tally.any_read = true;
  tally.last_stamp = stamp;
}

// Where a second core works, the inputs are read ahead on helper threads; under a limit on
// the process's memory these must not take the room that the caller's own thread needs
// next, nor start without room for their own work. So an input is opened with helpers only
// when there is room for what it needs itself (`own_room`), for what the helpers need to
// start (two stacks and the line buffer of the second half of a frame count), for their
// work (`helpers_room`) and for what the event needs after this input (`room_after`); the
// last two are held while the input opens, so that its read-ahead ring takes only what is
// left beyond them. Otherwise the input is read on the caller's thread: the outcome is the
// same either way.
constexpr std::size_t page = 4096;
constexpr std::size_t helpers_room = std::size_t{1} << 20;
constexpr std::size_t helpers_start = 2 * (WorkerThread::stack_bytes + page) + LineReader::block_size + page;

ScheduledInput open_with_room(InputRole role, const ProjectFile& file, const Grid& grid, HourReference& reference,
                              InputOptions options, std::size_t own_room, std::size_t room_after) {
  const std::size_t held = room_after + helpers_room;
  const HeldRoom room(options.threads ? own_room + helpers_start + held : 0, held);
  if (room.short_of_room()) options.threads = false;
  return ScheduledInput::open(role, file, grid, reference, options);
}

}  // namespace

const char* role_name(InputRole role) { return role == InputRole::hourly ? "hourly input" : "daily input"; }

bool GridComparison::any() const { return std::find(differs.begin(), differs.end(), true) != differs.end(); }

ScheduledInput ScheduledInput::open(InputRole role, const ProjectFile& file, const Grid& grid, HourReference& reference,
                                    const InputOptions& options) {
  ScheduledInput input;
  input.role_ = role;
  input.on_notice_ = options.on_notice;
  input.tally_.file = file;
  const std::string path = file.path.string();
  if (!file_exists(path)) input.fail(fault_of(r2c::error::kind::not_found, file.name), 0);

  r2c::ReadOptions read;
  read.name = file.name;
  read.threads = options.threads;
  read.read_ahead_bytes = options.read_ahead_bytes;
  read.read_ahead_min_cells = options.read_ahead_min_cells;
  read.read_ahead_min_laps = options.read_ahead_min_laps;
  read.split_scan_bytes = options.split_scan_bytes;
  read.buffered_rows = grid.rows;  // the caller holds buffers of the pdl's grid anyway
  read.buffered_cols = grid.columns;
  // The library warns while it reads the header, within `Reader::open` below.
  read.warning = [&input](std::string_view line) { input.notice(InputNotice::kind::header_warning, line); };
  try {
    r2c::Reader& reader = input.reader_.emplace(r2c::Reader::open(path, read));
    input.say_open();
    input.check_header(path, grid);
    input.number_frames(reference);
    reader.prepare();
    input.tally_.open = true;
  } catch (const r2c::error& e) {
    // A file that could be opened is named as open before its fault.
    if (e.code() != r2c::error::kind::not_found && e.code() != r2c::error::kind::cannot_open) input.say_open();
    input.reader_.reset();
    input.fail(e, 0);
  }
  return input;
}

void ScheduledInput::notice(InputNotice::kind code, std::string_view text) {
  // The note that the file is open comes before whatever its header says.
  if (code != InputNotice::kind::opened) say_open();
  if (!on_notice_) return;
  InputNotice n;
  n.code = code;
  n.role = role_;
  n.file = &tally_.file;
  n.text = text;
  n.grid = tally_.grid;
  n.hour = tally_.first_frame_hour;
  on_notice_(n);
}

void ScheduledInput::say_open() {
  if (said_open_) return;
  said_open_ = true;
  notice(InputNotice::kind::opened);
}

void ScheduledInput::check_header(const std::string& path, const Grid& grid) {
  // An empty file holds nothing to the library; to vrenk it ends where its header should
  // begin.
  std::error_code size_error;
  if (std::filesystem::file_size(path, size_error) == 0 && !size_error) {
    r2c::error::Fields fields;
    fields.code = r2c::error::kind::header_ends;
    fields.file = tally_.file.name;
    fields.line_number = 1;
    throw r2c::error(std::move(fields));
  }
  const r2c::Header& header = reader_->header();
  tally_.grid = compare_grids(header, grid.definition);
  tally_.grid_differs = tally_.grid.any();
  if (tally_.grid_differs) notice(InputNotice::kind::grid_differs);
  // Each file's frames are read with its own grid.
  tally_.cols = header.cols();
  tally_.rows = header.rows();
}

void ScheduledInput::number_frames(HourReference& reference) {
  // The frame numbered 1 fixes the time reference of every input.
  r2c::Reader& reader = *reader_;
  tally_.frames_in_file = reader.frame_count();
  if (const auto one = reader.numbered_one())
    reference = {julian_day(one->stamp.year, one->stamp.month, one->stamp.day), one->stamp.hour};
  reference_ = reference;
  // Without frame lines the first frame's stamp is all zeros.
  const auto first = reader.upcoming();
  tally_.waiting_stamp = first ? first->stamp : FrameStamp{};
  tally_.first_frame_hour = hour_number(tally_.waiting_stamp, reference);
  if (tally_.first_frame_hour != 1) notice(InputNotice::kind::first_frame_off);
  tally_.due_hour = 1;  // the first frame of a file is always due at hour 1
}

void ScheduledInput::fail(const r2c::error& fault, std::int64_t due_hour) {
  tally_.open = false;
  throw input_error(role_, fault, due_hour);
}

std::optional<r2c::Frame> ScheduledInput::due(std::int32_t hour) {
  if (hour != tally_.due_hour) return std::nullopt;  // no frame of this file is due at this hour
  if (!tally_.open) return std::nullopt;             // the file ended before
  r2c::Reader& reader = *reader_;
  std::optional<r2c::Frame> read;
  std::optional<r2c::FrameLine> next;
  try {
    if (tally_.frames_in_file > 0) {
      read = reader.next();
      next = reader.upcoming();
    } else {
      read = read_without_frame_lines(tally_);
    }
  } catch (const r2c::error& e) {
    fail(e, tally_.due_hour);
  }
  ++tally_.frames_read;
  if (read) note_read(tally_, read->stamp);
  if (!next) {
    tally_.open = false;
    notice(InputNotice::kind::ended);
    return read;
  }
  tally_.waiting_stamp = next->stamp;
  tally_.due_hour = hour_number(next->stamp, reference_);
  tally_.reached_at = hour;
  return read;
}

EventInputs EventInputs::open(const Event& event, const Grid& grid, HourReference& reference, InputOptions options) {
  return open(event.hourly, event.daily, grid, reference, std::move(options));
}

EventInputs EventInputs::open(const ProjectFile& hourly, const ProjectFile& daily, const Grid& grid,
                              HourReference& reference, InputOptions options) {
  // What the caller's own thread needs for an input (its line buffer and a frame of the
  // pdl's grid), with pages for the allocator's own.
  const std::size_t frame_bytes = static_cast<std::size_t>(std::max(grid.rows, 0)) *
                                  static_cast<std::size_t>(std::max(grid.columns, 0)) * sizeof(float);
  const std::size_t input_room = LineReader::block_size + frame_bytes + 2 * page;

  options.read_ahead_bytes = options.hourly_read_ahead_bytes;
  ScheduledInput first =
      open_with_room(InputRole::hourly, hourly, grid, reference, options, input_room, input_room + options.room_after);
  first.notice(InputNotice::kind::header_read);
  options.read_ahead_bytes = options.daily_read_ahead_bytes;
  ScheduledInput second =
      open_with_room(InputRole::daily, daily, grid, reference, options, input_room, options.room_after);
  second.notice(InputNotice::kind::header_read);
  // The hourly input numbers its frames on the reference the daily input's header left.
  first.reference_ = reference;
  return EventInputs(std::move(first), std::move(second));
}

void EventInputs::walk(std::int32_t last_hour, HourVisitor& visitor) {
  for (std::int32_t hour = 1; hour <= last_hour; ++hour) {
    const MergeHour at = merge_hour(hour);
    visitor.hour_starts(at);
    if (const auto daily = daily_.due(hour)) visitor.daily_frame(at, *daily);
    if (const auto hourly = hourly_.due(hour)) visitor.hourly_frame(at, *hourly);
    visitor.hour_ends(at);
  }
}

void copy_frame(const r2c::Frame& frame, std::int32_t rows, std::int32_t cols, float* target) {
  const auto width = static_cast<std::size_t>(std::max(cols, 0));
  if (width == 0) return;  // a grid without columns has no cells, and its arrays no storage
  const auto frame_cols = std::min(width, static_cast<std::size_t>(std::max(frame.cols, 0)));
  for (std::int32_t row = 1; row <= rows; ++row) {
    float* out = target + static_cast<std::size_t>(row - 1) * width;
    std::size_t copied = 0;
    if (row <= frame.rows && frame_cols > 0) {
      std::memcpy(out, frame.row(row), frame_cols * sizeof(float));
      copied = frame_cols;
    }
    std::fill(out + copied, out + width, 0.0f);
  }
}

}  // namespace vrenk::project
