#pragma once
// The records shared by the parts of one run. One `Run` object owns them; every
// operation takes it by reference, so each run (and each test) starts afresh.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "common/clock_values.hpp"
#include "common/console.hpp"
#include "common/file_paths.hpp"
#include "common/frame_stamp.hpp"
#include "common/grid_array.hpp"
#include "common/grid_definition.hpp"
#include "common/output_file.hpp"

namespace vrenk {

/// The file-name table `fln`: slots 1 to 3000 of up to 256 characters each.
class FileNameTable {
 public:
  static constexpr int slots = 3000;
  static constexpr std::size_t capacity = file_name_capacity;

  FileNameTable() : names_(static_cast<std::size_t>(slots) + 1) {}
  /// The name in a slot, without trailing blanks; slot numbers outside 1..3000 throw.
  const std::string& operator[](int slot) const { return names_.at(checked(slot)); }
  /// Stores a name, cut to 256 characters; trailing blanks are not kept.
  void set(int slot, std::string_view name);

 private:
  static std::size_t checked(int slot);
  std::vector<std::string> names_;
};

/// The geometry of the r2c file in hand: `xorigin_temp` .. `ycount_temp`.
struct R2cGeometry {
  float xorigin_temp = 0, yorigin_temp = 0, xdelta_temp = 0, ydelta_temp = 0;
  std::int32_t xcount_temp = 0, ycount_temp = 0;
};

/// `out_header`: what the writer puts into the output header besides the geometry.
struct OutputHeader {
  std::string writtenby;   // 40 characters
  std::string name;        // 40 characters
  std::string projection;  // 10 characters
  std::string ellipsoid;   // 10 characters
  std::int32_t zone = 0;
  std::string sourcefile;  // 30 characters
  float unitconversion = 0;
};

/// Header comment lines of the output: `hdrcomments`, `hdrcomment_values`, `hdrcomment_count`.
struct HeaderComments {
  bool allocated = false;
  std::vector<std::string> hdrcomments;  // 40 characters each
  std::vector<float> hdrcomment_values;
  std::int32_t hdrcomment_count = 0;
};

struct Run {
  Run(std::ostream& out, std::istream& in) : console(out, in) {}

  Console console;
  std::int32_t debug_level = 1;
  std::int32_t event_count = 1;
  std::int32_t id = 1;
  FileNameTable fln;
  OutputFile debug_log;      // debug/vrenk_debug.txt
  OutputFile daily_vs_hrly;  // debug/vrenk_daily_vs_hrly.txt

  // Chained event files, slots 1 .. event_count (slot 1 unused).
  std::vector<std::string> event_fln;

  // Event start date and the rain conversion factor of the event in hand.
  std::int32_t event_year = 0, event_month = 0, event_day = 0;
  float rain_conversion = 0;

  GridDefinition pdl_grid;
  std::int32_t ixr = 0, iyr = 0;  // columns and rows of the run's grid

  ClockValues clock;
  R2cGeometry geometry;
  FrameStamp nextframe;  // nextframe_year .. nextframe_hour

  GridArray inarray;   // the frame just read
  GridArray outarray;  // the frame to be written

  OutputHeader out_header;
  HeaderComments comments;
};

}  // namespace vrenk
