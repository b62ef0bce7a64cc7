#pragma once
// The command line of vrenk_convert.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vrenk::convert {

struct ConvertOptions {
  std::vector<std::string> inputs;  // one r2c file, or NetCDF files converted as one series
  std::string input;                // the first of them
  std::string output;
  std::string variable;               // --var: the NetCDF variable to convert (a path in groups)
  std::optional<std::int64_t> start;  // --start: first stamp kept (seconds since 1970)
  std::optional<std::int64_t> end;    // --end: last stamp kept
  std::optional<double> scale;        // --scale: factor to millimetres, whatever the units
  std::optional<int> accumulated;     // --accumulated: running totals restarting at this hour (UTC)
  bool not_accumulated = false;       // --not-accumulated: amounts per step, whatever they look like
  std::optional<int> day_start;       // --day-start: hour at which a daily product's day begins
  std::string cdo_grid;               // --cdo-grid: the grid file whose CDO description is printed
  bool strict = false;                // --strict: missing values are an error
  bool quiet = false;                 // --quiet: no progress bar
};

/// Parses the arguments after the program name. Returns the exit status when the tool is
/// done (after --help, --version or bad usage, with what it printed), or nothing when it
/// goes on to convert.
std::optional<int> parse_command_line(const std::vector<std::string>& args, ConvertOptions& options);

}  // namespace vrenk::convert
