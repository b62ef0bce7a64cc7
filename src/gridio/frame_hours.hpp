#pragma once
// The hour numbers that the program gives the frames of its input files: the frame
// numbered 1 of the file whose header was read last is hour 1, and every frame is due at
// 1 + (its stamp minus that stamp, in hours).
#include <cstdint>

#include "common/frame_stamp.hpp"

namespace vrenk {

/// The Julian day number of a calendar date (integer formula of Fliegel and Van Flandern,
/// which gives every date a number, also those outside the calendar that a file may carry),
/// in 64 bits so that no year in a file can overflow it.
std::int64_t julian_day(std::int64_t year, std::int64_t month, std::int64_t day);

/// The hour number of a frame's stamp against the time reference: the reference frame is
/// hour 1.
std::int64_t hour_number(const FrameStamp& stamp, std::int64_t ref_day, std::int64_t ref_hour);

}  // namespace vrenk
