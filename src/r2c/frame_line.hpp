#pragma once
// ":Frame" lines: the frame number, the step number and the time stamp
// ("2018/1/5  3:00:00.000").
#include <string_view>

#include "r2c/r2c_header.hpp"
#include "r2c/r2c_values.hpp"

namespace vrenk {

/// Takes the time stamp apart into year, month, day and hour of `frame`. A stamp without
/// "/" is a time only and leaves the date as the record held it. Minutes, seconds and the
/// fraction are split off and not used. Returns false on a parse error (a date without its
/// second "/" or without a time, a time without ":"); a piece that is not an integer throws
/// `r2c_error` naming the file, the line and the piece.
bool parse_time_stamp(std::string_view stamp, FrameHeader& frame, const LineSource& source);

/// Parses the value text of a ":Frame" line (the words after the keyword): frame number,
/// step number and time stamp; words after the stamp are ignored. Same results as above.
bool parse_frame_line(std::string_view value, FrameHeader& frame, const LineSource& source);

}  // namespace vrenk
