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

  // The merged frame to be written. No `inarray`: the merge takes each frame read from the
  // reader's own buffer.
  GridArray outarray;
};

}  // namespace vrenk
