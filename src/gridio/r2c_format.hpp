#pragma once
// The in-memory records of an r2c file as the reader sees it: `r2c_header` holds what
// the header keywords say, `frame_header` what a ":Frame" line says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrenk {

class Console;

/// One ":AttributeName" entry of a header.
struct R2cAttribute {
  std::string name;  // 64 characters
  std::int32_t number = 0;
};

/// `r2c_header`: every field at its default until a header keyword sets it. Texts are
/// kept without trailing blanks and cut to their field lengths (below).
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
  float xdelta = 0, ydelta = 0, xorigin = 0, yorigin = 0;
  float angle = 0;
  float unitconversion = 1.0f;
  std::int32_t frame_count = 0;  // ":Frame" lines found by the reader's scan
  std::string surveydate = "Unknown";
  std::string surveytime = "Unknown";
};

/// `frame_header`: what the last ":Frame" line parsed said. A parse sets only the fields
/// it finds, so a stamp without a date keeps the date the record held.
struct FrameHeader {
  std::int32_t year = 0, month = 0, day = 0, hour = 0;
  std::int32_t minute = 0, second = 0, fraction = 0;
  std::int32_t frame_number = 0, step_number = 0;

  /// Year to fraction back to 0 (the frame and step numbers stay).
  void reset_time() { year = month = day = hour = minute = second = fraction = 0; }
};

/// Where a value being converted came from, for the message when it is not a number.
struct ValueSource {
  Console& console;
  std::string_view file;  // the file name as it stands in the file-name table
  std::string_view line;  // the line holding the value
};

/// Converts a token as a free-format integer or real; a token that is not one stops the run
/// with a message naming the file, the line and the token.
std::int32_t integer_value(const ValueSource& source, std::string_view token);
float real_value(const ValueSource& source, std::string_view token);

}  // namespace vrenk
