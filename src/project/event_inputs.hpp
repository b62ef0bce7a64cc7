#pragma once
// The two inputs of an event as vrenk reads them, hour by hour: the one hour schedule that
// vrenk's event loop and the tools both walk.
//
// The hourly input is opened first, then the daily one: each header read that finds a
// frame numbered 1 sets the time reference (`HourReference`) on which both inputs number
// their frames' hours, so the daily input, read last, fixes the numbering of both; the
// reference carries over to the next event, whose inputs may have no frame numbered 1.
// The first frame of each input is due at hour 1 whatever its hour number; after it, each
// frame is due at its hour number. At each hour the daily input's due frame is taken
// first, then the hourly input's; a frame whose hour has passed when it is reached is
// never read, and neither is any frame after it.
//
//   project::HourReference reference;                      // carried from event to event
//   auto inputs = project::EventInputs::open(event, grid, reference);
//   inputs.walk(event.hours, visitor);                     // hours 1 to event.hours
//
// A fault of an input throws `input_error`, in the r2c library's words; what the reading
// tells as it goes (a grid that differs from the pdl's, a first frame off hour 1, a file
// that ended) goes to `InputOptions::on_notice`.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/frame_stamp.hpp"
#include "common/zeroed_floats.hpp"
#include "project/frame_hours.hpp"
#include "project/project.hpp"
#include "r2c/r2c.hpp"

namespace vrenk::project {

/// The inputs of an event.
enum class InputRole { hourly, daily };

/// "hourly input" or "daily input".
const char* role_name(InputRole role);

/// An input's grid against the pdl grid: origins and cell sizes as 32-bit reals (x origin,
/// y origin, x delta, y delta), which differ by more than 0.001; counts (x, y) as given.
struct GridComparison {
  std::array<float, 4> file{}, pdl{};
  std::array<std::int32_t, 2> file_counts{}, pdl_counts{};
  std::array<bool, 6> differs{};  // x origin, y origin, x delta, y delta, x count, y count

  bool any() const;
};

/// What the reading of an input tells as it goes; the reading goes on.
struct InputNotice {
  enum class kind {
    opened,           // the file is open, its header being read: before any other notice or fault of it
    header_warning,   // the r2c library warns about a header line (`text`)
    grid_differs,     // the header's grid is not the pdl's (`grid`); its frames are read on their own grid
    first_frame_off,  // the first frame's hour number (`hour`) is not 1; it is due at hour 1 all the same
    header_read,      // the header is read and the frames counted: the input is open
    ended,            // the frame just read was the file's last
  };
  kind code = kind::opened;
  InputRole role = InputRole::hourly;
  const ProjectFile* file = nullptr;
  std::string text;
  GridComparison grid;
  std::int64_t hour = 0;
};

/// One input of an event, as far as it has been read.
struct InputTally {
  ProjectFile file;
  std::int32_t rows = 0, cols = 0;    // its frames' grid, from its header (a negative count is 0)
  std::int64_t frames_in_file = 0;    // the header's count of ":Frame" lines
  std::int64_t frames_read = 0;       // frames taken since the header was read
  GridComparison grid;                // the header's grid against the pdl's
  bool grid_differs = false;          // ... they differ
  std::int64_t first_frame_hour = 1;  // the first frame's hour number (it is due at hour 1 all the same)
  // The frame read next: its stamp, the hour it is due at, and the hour at which the
  // reading reached it (0: the first frame). After the file's last frame, the last one.
  FrameStamp waiting_stamp;
  std::int64_t due_hour = 1;
  std::int64_t reached_at = 0;
  bool open = false;  // a frame can still be read
  // The frames read: the first and last stamp.
  bool any_read = false;
  FrameStamp first_stamp, last_stamp;

  std::int64_t unread() const { return frames_in_file - frames_read; }
};

/// A fault of an event's input: the r2c library's error, with the input's role and, for a
/// frame that cannot be read, the hour it was due at.
class input_error : public r2c::error {
 public:
  input_error(InputRole role, const r2c::error& fault, std::int64_t due_hour)
      : r2c::error(fault.fields()), role_(role), due_hour_(due_hour) {}
  InputRole role() const { return role_; }
  /// The hour of the frame being read (the first frame: 1); 0 when the header was.
  std::int64_t due_hour() const { return due_hour_; }

 private:
  InputRole role_;
  std::int64_t due_hour_;
};

struct InputOptions {
  /// Called for each notice, in the order they arise; none when empty.
  std::function<void(const InputNotice&)> on_notice;
  /// How the inputs are read ahead on helper threads (`r2c::ReadOptions`); memory for the
  /// frames read ahead of each: the hourly input through a whole day's end, the daily one
  /// is due once a day.
  bool threads = second_core_available();
  std::uint64_t read_ahead_bytes = r2c::ReadOptions{}.read_ahead_bytes;  // set by `EventInputs` per input
  std::uint64_t read_ahead_min_cells = r2c::ReadOptions{}.read_ahead_min_cells;
  std::uint64_t read_ahead_min_laps = r2c::ReadOptions{}.read_ahead_min_laps;
  std::uint64_t split_scan_bytes = r2c::ReadOptions{}.split_scan_bytes;
  std::uint64_t hourly_read_ahead_bytes = std::uint64_t{48} << 20;
  std::uint64_t daily_read_ahead_bytes = std::uint64_t{8} << 20;
  /// Under a limit on the process's memory: what the caller allocates once the inputs are
  /// open (an output's buffers), which the inputs' helpers must leave room for.
  std::size_t room_after = 0;
};

/// What a walk over the hours of an event does at each hour, in this order: `hour_starts`;
/// `daily_frame` when a daily frame is due; `hourly_frame` when an hourly frame is due;
/// `hour_ends`. A frame's values stay valid until the next frame of its input is read.
class HourVisitor {
 public:
  virtual ~HourVisitor() = default;
  virtual void hour_starts(const MergeHour&) {}
  virtual void daily_frame(const MergeHour&, const r2c::Frame&) {}
  virtual void hourly_frame(const MergeHour&, const r2c::Frame&) {}
  virtual void hour_ends(const MergeHour&) {}
};

/// One input read on the event's hour scale.
class ScheduledInput {
 public:
  /// Opens the file, reads its header (comparing its grid with the pdl's), counts its frames
  /// (a frame numbered 1 sets `reference`) and makes its first frame due at hour 1. Throws
  /// `input_error`.
  static ScheduledInput open(InputRole role, const ProjectFile& file, const Grid& grid, HourReference& reference,
                             const InputOptions& options);

  /// The frame due at `hour`, if any; the hours must be asked in increasing order. Throws
  /// `input_error`, after which nothing more is read.
  std::optional<r2c::Frame> due(std::int32_t hour);

  const InputTally& tally() const { return tally_; }
  const r2c::Header& header() const { return reader_->header(); }
  /// Hands the values of the frame read last over to `cells` (`r2c::Reader::exchange_values`).
  void exchange_values(ZeroedFloats& cells) { reader_->exchange_values(cells); }

 private:
  friend class EventInputs;
  ScheduledInput() = default;
  void notice(InputNotice::kind code, std::string_view text = {});
  void say_open();
  void check_header(const std::string& path, const Grid& grid);
  void number_frames(HourReference& reference);
  [[noreturn]] void fail(const r2c::error& fault, std::int64_t due_hour);

  InputRole role_ = InputRole::hourly;
  std::optional<r2c::Reader> reader_;
  InputTally tally_;
  HourReference reference_;  // as it stood when the event's inputs were open
  std::function<void(const InputNotice&)> on_notice_;
  bool said_open_ = false;
};

/// The two inputs of an event.
class EventInputs {
 public:
  /// Opens `event`'s hourly input, then its daily input. `reference` is the time reference
  /// as the previous event left it (or as it starts, for a run's first event); each header
  /// read may change it. Throws `input_error`.
  static EventInputs open(const Event& event, const Grid& grid, HourReference& reference, InputOptions options = {});
  /// The same for inputs named otherwise than by an event of a project.
  static EventInputs open(const ProjectFile& hourly, const ProjectFile& daily, const Grid& grid,
                          HourReference& reference, InputOptions options = {});

  /// Hours 1 to `last_hour`, in order, with the frames due at each (see `HourVisitor`).
  /// A fault of an input throws `input_error` at its hour.
  void walk(std::int32_t last_hour, HourVisitor& visitor);

  /// The daily input's frame due at `hour`, if any; taken before the hourly one.
  std::optional<r2c::Frame> due_daily(std::int32_t hour) { return daily_.due(hour); }
  /// The hourly input's frame due at `hour`, if any.
  std::optional<r2c::Frame> due_hourly(std::int32_t hour) { return hourly_.due(hour); }

  const ScheduledInput& hourly() const { return hourly_; }
  const ScheduledInput& daily() const { return daily_; }
  const ScheduledInput& input(InputRole role) const { return role == InputRole::hourly ? hourly_ : daily_; }
  /// Hands the values of the hourly frame read last over to `cells`, which must hold as
  /// many (a frame on the pdl's grid into a slot of the merge), without a copy.
  void exchange_hourly_values(ZeroedFloats& cells) { hourly_.exchange_values(cells); }

 private:
  EventInputs(ScheduledInput hourly, ScheduledInput daily) : hourly_(std::move(hourly)), daily_(std::move(daily)) {}
  ScheduledInput hourly_;
  ScheduledInput daily_;
};

/// Copies a frame on its file's own grid onto a grid of `rows` x `cols` (row 1 first):
/// the cells beyond the frame's grid are 0, the frame's cells beyond `cols` are left out.
void copy_frame(const r2c::Frame& frame, std::int32_t rows, std::int32_t cols, float* target);

}  // namespace vrenk::project
