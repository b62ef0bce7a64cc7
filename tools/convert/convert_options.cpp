/*
 * Turns the arguments of vrenk_convert into ConvertOptions and reads SOURCE_DATE_EPOCH.
 * parse_command_line registers each option with tools::CommandLine, and options that take text
 * fill local strings first. The function it hands to parse converts those strings (stamps, scale,
 * hours), rejects options that contradict each other, and splits the positional files into inputs
 * and output. The local helpers check hours of the day and report bad ones as tools::UsageError.
 */
#include "convert_options.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cf_time.hpp"
#include "command_line.hpp"
#include "common/creation_time.hpp"

namespace vrenk::convert {

namespace {

// The help text given to tools::CommandLine. The options it lists are the ones registered in
// parse_command_line, so a new option needs an entry in both places.
const char* const usage =
    "usage: vrenk_convert [options] IN.r2c OUT.nc\n"
    "       vrenk_convert [options] IN.nc... OUT.r2c\n"
    "       vrenk_convert --cdo-grid GRID.pdl|GRID.r2c\n"
    "\n"
    "Converts an r2c grid series to NetCDF-4 (CF-1.8), or a NetCDF precipitation\n"
    "variable on a regular lat/lon or UTM grid to an r2c file that vrenk reads.\n"
    "The direction follows the input: a NetCDF file (by its first bytes) goes to r2c.\n"
    "Several NetCDF files (one per hour, per month, ...) are converted as one series.\n"
    "\n"
    "options:\n"
    "  --var NAME        NetCDF variable to convert (default: the only 3-D variable);\n"
    "                    in a group, its path (/Grid/precipitation)\n"
    "  --start DATE      first day to convert (2018-01-01: from the frame stamped\n"
    "                    01:00), or first stamp (2018-01-01T06)\n"
    "  --end DATE        last day to convert (2018-12-31: up to the frame stamped\n"
    "                    2019-01-01 00:00), or last stamp (2018-12-31T06)\n"
    "  --scale FACTOR    multiply the values by FACTOR to get mm, whatever their units\n"
    "  --accumulated     the values are running totals that start again at 00 UTC\n"
    "                    (ERA5-Land): convert the amount of each step;\n"
    "                    --accumulated=HH,... when they start again at HH UTC\n"
    "                    (--accumulated=06,18 for ECMWF forecasts from 06 and 18)\n"
    "  --not-accumulated the values are amounts per step, however they look\n"
    "  --hourly, --daily a single step without time bounds is an hour, a day\n"
    "  --day-start HH    a daily product's day begins at HH UTC (E-OBS: 06)\n"
    "  --strict          refuse missing values instead of writing them as 0\n"
    "  --cdo-grid FILE   print the CDO grid description of a pdl or r2c file's grid,\n"
    "                    for cdo remapcon,GRIDFILE (then convert the remapped file)\n"
    "  --quiet           no progress bar\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "\n"
    "exit status: 0 converted, 1 bad input, 2 bad usage\n";

// An hour of the day, 0 to 23, given as "6" or "06".
int hour_of_day(const std::string& option, const std::string& text) {
  int hour = -1;
  // from_chars reads base 10 and accepts no "+" sign, so "06" gives 6, while "+6" and "" fail;
  // "-1" parses but fails the range check. Requiring ptr at the end rejects trailing text such as
  // "6h".
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), hour);
  if (ec != std::errc{} || ptr != text.data() + text.size() || hour < 0 || hour > 23)
    throw tools::UsageError(option + " " + text + ": expected an hour of the day from 0 to 23");
  return hour;
}

// Hours of the day separated by commas ("06,18"), in increasing order, each once.
std::vector<int> hours_of_day(const std::string& option, const std::string& text) {
  std::vector<int> hours;
  // The loop runs while at is at most the size so that the piece after a final comma is still
  // read; that piece is empty and rejected, as is an empty text. For "06,18" the pieces are "06"
  // (at 0, comma 2) and "18" (at 3, comma clamped to 5); then at becomes 6 and the loop ends.
  for (std::size_t at = 0; at <= text.size();) {
    // find returns npos after the last comma, and min turns that into the end of the text.
    const std::size_t comma = std::min(text.find(',', at), text.size());
    const std::string one = text.substr(at, comma - at);
    int hour = -1;
    const auto [ptr, ec] = std::from_chars(one.data(), one.data() + one.size(), hour);
    if (one.empty() || ec != std::errc{} || ptr != one.data() + one.size() || hour < 0 || hour > 23)
      throw tools::UsageError(option + "=" + text + ": expected hours of the day from 0 to 23, separated by commas");
    hours.push_back(hour);
    at = comma + 1;
  }
  // Order and repeats in the text do not matter: "18,06,18" gives {6, 18}.
  std::sort(hours.begin(), hours.end());
  hours.erase(std::unique(hours.begin(), hours.end()), hours.end());
  return hours;
}

}  // namespace

std::string take_source_date_epoch(const char* value, ConvertOptions& options) {
  // Reset first so that a value from an earlier call does not survive an unset or bad one.
  options.creation_time.reset();
  if (value == nullptr || *value == '\0') return {};
  options.creation_time = utc_time_of_epoch(value);
  if (options.creation_time) return {};
  std::string shown(value);
  // The quoted value is cut to 40 characters so the message stays short however long the variable
  // is.
  if (shown.size() > 40) shown.resize(40);
  return "SOURCE_DATE_EPOCH is \"" + shown +
         "\": it must be a whole number of seconds since 1970-01-01 00:00:00 UTC (digits only, at most "
         "253402300799), or empty or unset to write the local time as the output's :CreationDate";
}

std::optional<int> parse_command_line(const std::vector<std::string>& args, ConvertOptions& options) {
  tools::CommandLine command_line("vrenk_convert", usage);
  // These hold the options' text until the function given to parse converts and checks it.
  std::string start, end, scale, day_start, accumulated;
  bool accumulated_given = false;
  std::vector<std::string> files;
  command_line.value("--var", options.variable, "a variable name");
  command_line.value("--start", start, "a date");
  command_line.value("--end", end, "a date");
  command_line.value("--scale", scale, "a number");
  command_line.value("--day-start", day_start, "an hour");
  command_line.value("--cdo-grid", options.cdo_grid, "a grid file");
  // A bare --accumulated takes the value "0", meaning running totals that restart at 00 UTC as the
  // usage says. accumulated_given tells that case apart from the option being absent.
  command_line.flag_with_value("--accumulated", accumulated, "0", accumulated_given);
  command_line.flag("--not-accumulated", options.not_accumulated);
  command_line.flag("--hourly", options.hourly);
  command_line.flag("--daily", options.daily);
  command_line.flag("--strict", options.strict);
  command_line.flag("-q,--quiet", options.quiet);
  command_line.positionals(files);
  return command_line.parse(args, [&] {
    const auto stamp = [](const std::string& option, const std::string& text) {
      const std::optional<StampOption> parsed = parse_stamp_option(text);
      if (!parsed)
        throw tools::UsageError(option + " " + text + ": expected a stamp such as 2018-01-01 or 2018-01-01T06:00");
      return *parsed;
    };
    // By the usage text, a date alone widens to its whole vrenk day: --start 2018-01-01 keeps
    // frames from 01:00, and --end 2018-12-31 keeps them up to 2019-01-01 00:00.
    if (!start.empty()) options.start = first_kept_stamp(stamp("--start", start));
    if (!end.empty()) options.end = last_kept_stamp(stamp("--end", end));
    if (!scale.empty()) {
      double factor = 0;
      const auto [ptr, ec] = std::from_chars(scale.data(), scale.data() + scale.size(), factor);
      // The whole text must be one finite number; zero and negative factors pass.
      if (ec != std::errc{} || ptr != scale.data() + scale.size() || !std::isfinite(factor))
        throw tools::UsageError("--scale " + scale + ": expected a number");
      options.scale = factor;
    }
    if (!day_start.empty()) options.day_start = hour_of_day("--day-start", day_start);
    if (accumulated_given) options.accumulated = hours_of_day("--accumulated", accumulated);
    // hours_of_day never returns an empty list, so a given --accumulated always counts here.
    if (!options.accumulated.empty() && options.not_accumulated)
      throw tools::UsageError("--accumulated and --not-accumulated contradict each other");
    if (options.hourly && options.daily) throw tools::UsageError("--hourly and --daily contradict each other");
    if (options.hourly && options.day_start)
      throw tools::UsageError("--day-start applies to daily steps, not --hourly");
    // Printing a grid description needs no input or output file, so the file count and the
    // --start/--end order are not checked.
    if (!options.cdo_grid.empty()) {
      if (!files.empty()) throw tools::UsageError("--cdo-grid takes a grid file and no other file");
      return;
    }
    // At least two positionals guarantee at least one input, which keeps inputs.front() below
    // valid.
    if (files.size() < 2) throw tools::UsageError("expected an input and an output file");
    // The comparison comes after the conversion above, so both values are stamps in seconds.
    if (options.start && options.end && *options.start > *options.end)
      throw tools::UsageError("--start lies after --end");
    // The last positional is the output and all those before it are inputs, converted as one
    // series when there are several.
    options.output = files.back();
    options.inputs.assign(files.begin(), files.end() - 1);
    options.input = options.inputs.front();
  });
}

}  // namespace vrenk::convert
