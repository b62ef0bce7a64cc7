#pragma once
// ":Frame" lines: the frame number, the step number and the time stamp
// ("2018/1/5  3:00:00.000").
#include <cstdint>
#include <string_view>

#include "common/frame_stamp.hpp"
#include "r2c/detail/values.hpp"

namespace vrenk::r2c::detail {

/// What the last ":Frame" line parsed said. A parse sets only the fields it finds, so a
/// stamp without a date keeps the date the record held.
struct FrameHeader {
  std::int32_t year = 0, month = 0, day = 0, hour = 0;
  std::int32_t minute = 0, second = 0, fraction = 0;
  std::int32_t frame_number = 0, step_number = 0;

  /// Year to fraction back to 0 (the frame and step numbers stay).
  void reset_time() { year = month = day = hour = minute = second = fraction = 0; }
  FrameStamp stamp() const { return FrameStamp{year, month, day, hour}; }
  FrameLine line() const { return FrameLine{stamp(), frame_number, step_number}; }
};

/// Takes the time stamp apart into year, month, day and hour of `frame`. A stamp without
/// "/" is a time only and leaves the date as the record held it. Minutes, seconds and the
/// fraction are split off and not used. Returns false on a parse error (a date without its
/// second "/" or without a time, a time without ":"); a piece that is not an integer throws
/// `error` (`bad_number`) naming the file, the line and the piece.
bool parse_time_stamp(std::string_view stamp, FrameHeader& frame, const LineSource& source);

/// Parses the value text of a ":Frame" line (the words after the keyword): frame number,
/// step number and time stamp; words after the stamp are ignored. Same results as above.
bool parse_frame_line(std::string_view value, FrameHeader& frame, const LineSource& source);

}  // namespace vrenk::r2c::detail
