#pragma once
// The records of an r2c file as a reader sees it: `R2cHeader` holds what the header
// keywords say, `FrameHeader` what a ":Frame" line says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/frame_stamp.hpp"

namespace vrenk {

/// One ":AttributeName" entry of a header.
struct R2cAttribute {
  std::string name;  // 64 characters
  std::int32_t number = 0;
};

/// Every field at its default until a header keyword sets it. Texts are kept without
/// trailing blanks and cut to their field lengths (below).
struct R2cHeader {
  static constexpr std::size_t max_attributes = 1000;
  static constexpr std::size_t filetype_length = 8;
  static constexpr std::size_t text_length = 32;  // application .. datatype, survey date and time
  static constexpr std::size_t version_length = 16;
  static constexpr std::size_t name_length = 64;
  static constexpr std::size_t projection_length = 12;  // projection and ellipsoid
  static constexpr std::size_t attribute_name_length = 64;

  std::vector<R2cAttribute> attributes;  // at most `max_attributes`
  std::int32_t attribute_count = 0;
  std::int32_t attributes_dropped = 0;  // ":AttributeName" lines beyond the list's room
  std::int32_t fileformat = 0;          // 0 ascii, 1 binary
  std::string filetype = "Unknown";
  std::string application = "Unknown";
  std::string writtenby = "Unknown";
  std::string creationdate = "Unknown";
  std::string datatype = "Unknown";
  std::string version = "Unknown";
  std::string name = "Unknown";
  std::string projection = "Cartesian";
  std::string ellipsoid = "Unknown";
  std::int32_t zone = 0;
  std::int32_t xcount = 0, ycount = 0;
  float xdelta = 0, ydelta = 0, xorigin = 0, yorigin = 0;  // as the suite holds them: 32 bits
  float angle = 0;
  float unitconversion = 1.0f;
  std::int32_t frame_count = 0;  // ":Frame" lines found by the frame count scan
  std::string surveydate = "Unknown";
  std::string surveytime = "Unknown";

  /// The origin and cell size with every digit the header gives, for a caller that needs
  /// more than 32 bits (cell centres of a fine grid far from its origin).
  struct Exact {
    double xorigin = 0, yorigin = 0, xdelta = 0, ydelta = 0;
  } exact;
};

/// What the last ":Frame" line parsed said. A parse sets only the fields it finds, so a
/// stamp without a date keeps the date the record held.
struct FrameHeader {
  std::int32_t year = 0, month = 0, day = 0, hour = 0;
  std::int32_t minute = 0, second = 0, fraction = 0;
  std::int32_t frame_number = 0, step_number = 0;

  /// Year to fraction back to 0 (the frame and step numbers stay).
  void reset_time() { year = month = day = hour = minute = second = fraction = 0; }
  FrameStamp stamp() const { return FrameStamp{year, month, day, hour}; }
};

}  // namespace vrenk
