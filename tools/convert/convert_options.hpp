#pragma once
// The command line of vrenk_convert.
#include <cstdint>
#include <ctime>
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
  // --accumulated[=HH,...]: running totals that start again at these hours (UTC), in
  // increasing order; empty when not given.
  std::vector<int> accumulated;
  bool not_accumulated = false;  // --not-accumulated: amounts per step, whatever they look like
  std::optional<int> day_start;  // --day-start: hour at which a daily product's day begins
  // --hourly, --daily: the length of a single step whose file does not say it.
  bool hourly = false;
  bool daily = false;
  std::string cdo_grid;  // --cdo-grid: the grid file whose CDO description is printed
  bool strict = false;   // --strict: missing values are an error
  bool quiet = false;    // --quiet: no progress bar
  // SOURCE_DATE_EPOCH: the r2c output's :CreationDate; the local time when unset.
  std::optional<std::tm> creation_time;
};

/// Parses the arguments after the program name. Returns the exit status when the tool is
/// done (after --help, --version or bad usage, with what it printed), or nothing when it
/// goes on to convert.
std::optional<int> parse_command_line(const std::vector<std::string>& args, ConvertOptions& options);

/// Reads SOURCE_DATE_EPOCH (`value`, nullptr when unset) into `options.creation_time` as
/// vrenk reads it: an empty value counts as unset. Returns the message for a value that is
/// not a whole number of seconds, empty when it is good.
std::string take_source_date_epoch(const char* value, ConvertOptions& options);

}  // namespace vrenk::convert
