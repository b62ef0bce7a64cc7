#pragma once
// ":Frame" lines: the frame number, the step number and the time stamp
// ("2018/1/5  3:00:00.000"), and the hour numbers the reader gives frames.
#include <cstdint>
#include <string_view>

#include "gridio/r2c_format.hpp"

namespace vrenk {

/// Takes the time stamp apart into year, month, day and hour of `frame`. A stamp without
/// "/" is a time only and leaves the date as the record held it. Minutes, seconds and the
/// fraction are split off and not used. Returns false on a parse error (a date without its
/// second "/" or without a time, a time without ":"); a piece that is not an integer stops
/// the run naming the file, the line and the piece.
bool parse_time_stamp(std::string_view stamp, FrameHeader& frame, const ValueSource& source);

/// Parses the value text of a ":Frame" line (the words after the keyword): frame number,
/// step number and time stamp; words after the stamp are ignored. Same results as above.
bool parse_frame_line(std::string_view value, FrameHeader& frame, const ValueSource& source);

/// The Julian day number of a calendar date (integer formula of Fliegel and Van Flandern),
/// in 64 bits so that no year in a file can overflow it.
std::int64_t julian_day(std::int64_t year, std::int64_t month, std::int64_t day);

/// The hour number of a frame against the time reference: the reference frame is hour 1.
std::int64_t hour_number(const FrameHeader& frame, std::int64_t ref_day, std::int64_t ref_hour);

}  // namespace vrenk
