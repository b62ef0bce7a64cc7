#pragma once
// The command line of vrenk_convert, parsed by hand (a dozen options need no library).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vrenk::convert {

struct ConvertOptions {
  std::string input;
  std::string output;
  std::string variable;               // --var: the NetCDF variable to convert
  std::optional<std::int64_t> start;  // --start: first stamp kept (seconds since 1970)
  std::optional<std::int64_t> end;    // --end: last stamp kept
  std::optional<double> scale;        // --scale: factor to millimetres, whatever the units
  bool strict = false;                // --strict: missing values are an error
  bool quiet = false;                 // --quiet: no progress bar
};

/// What the parse asks for: convert, or print help or the version and stop.
enum class CommandAction { convert, help, version };

/// Parses the arguments after the program name; throws UsageError on bad usage.
CommandAction parse_command_line(const std::vector<std::string>& args, ConvertOptions& options);

struct UsageError {
  std::string message;
};

/// The text of --help.
std::string usage_text();

}  // namespace vrenk::convert
