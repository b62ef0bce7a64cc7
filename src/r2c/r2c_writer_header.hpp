#pragma once
// The header of an r2c file as the writer produces it: one fixed layout of keyword,
// comment and value lines.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "common/output_file.hpp"

namespace vrenk {

/// What a written header says besides its fixed lines.
struct R2cWriterHeader {
  std::string writtenby;   // 40 characters
  std::string name;        // 40 characters
  std::string projection;  // 10 characters; "LatLong" adds ":Ellipsoid", "UTM" also ":Zone"
  std::string ellipsoid;   // 10 characters
  std::int32_t zone = 0;
  std::string sourcefile;  // 30 characters
  double xorigin = 0, yorigin = 0, xdelta = 0, ydelta = 0;
  std::int32_t xcount = 0, ycount = 0;
  /// Origin and cell size with the digits that read back as these very doubles; otherwise
  /// with 6 decimals, as the suite writes them.
  bool exact_geometry = false;
  float unitconversion = 0;  // 0: no ":UnitConversion" line
  struct Comment {
    std::string text;  // 40 characters
    float value = 0;
  };
  std::vector<Comment> comments;  // value lines after a "#" line; none: no such block
  struct Keyword {
    std::string keyword;  // with its ':'
    std::string value;
  };
  /// Further keyword lines, after ":UnitConversion": the keyword in 20 columns, the value.
  std::vector<Keyword> keywords;
  std::int32_t classes = 1;       // ":AttributeName" lines
  std::tm creation_time{};        // the ":CreationDate"
};

/// Writes the header lines, from the first "#" line to ":endHeader".
void write_r2c_header(const R2cWriterHeader& header, OutputFile& file);

/// A header comment's value line, as written (and echoed by the program).
std::string comment_line(const R2cWriterHeader::Comment& comment);

}  // namespace vrenk
