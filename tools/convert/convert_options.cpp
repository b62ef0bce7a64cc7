#include "convert_options.hpp"

#include <charconv>
#include <cmath>

#include "cf_time.hpp"

namespace vrenk::convert {

std::string usage_text() {
  return "usage: vrenk_convert [options] IN.r2c OUT.nc\n"
         "       vrenk_convert [options] IN.nc OUT.r2c\n"
         "\n"
         "Converts an r2c grid series to NetCDF-4 (CF-1.8), or a NetCDF precipitation\n"
         "variable on a regular lat/lon or UTM grid to an r2c file that vrenk reads.\n"
         "The direction follows the input: a NetCDF file (by its first bytes) goes to r2c.\n"
         "\n"
         "options:\n"
         "  --var NAME      NetCDF variable to convert (default: the only 3-D variable)\n"
         "  --start STAMP   first time stamp to convert, e.g. 2018-01-01 or 2018-01-01T06\n"
         "  --end STAMP     last time stamp to convert (inclusive)\n"
         "  --scale FACTOR  multiply the values by FACTOR to get mm, whatever their units\n"
         "  --strict        refuse missing values instead of writing them as 0\n"
         "  --quiet         no progress bar\n"
         "  --help          this text\n"
         "  --version       the version\n"
         "\n"
         "exit status: 0 converted, 1 bad input, 2 bad usage\n";
}

CommandAction parse_command_line(const std::vector<std::string>& args, ConvertOptions& options) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool has_inline_value = false;
    if (arg.rfind("--", 0) == 0) {
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        has_inline_value = true;
      }
    }
    const auto take_value = [&]() -> std::string {
      if (has_inline_value) return value;
      if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
      return args[++i];
    };
    const auto take_stamp = [&]() -> std::int64_t {
      const std::string text = take_value();
      const std::optional<std::int64_t> stamp = parse_stamp_option(text);
      if (!stamp) throw UsageError{arg + " " + text + ": expected a stamp such as 2018-01-01 or 2018-01-01T06:00"};
      return *stamp;
    };
    if (arg == "--help" || arg == "-h") return CommandAction::help;
    if (arg == "--version") return CommandAction::version;
    if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "--var") {
      options.variable = take_value();
      if (options.variable.empty()) throw UsageError{"--var needs a variable name"};
    } else if (arg == "--start") {
      options.start = take_stamp();
    } else if (arg == "--end") {
      options.end = take_stamp();
    } else if (arg == "--scale") {
      const std::string text = take_value();
      double factor = 0;
      const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), factor);
      if (ec != std::errc{} || ptr != text.data() + text.size() || !std::isfinite(factor))
        throw UsageError{"--scale " + text + ": expected a number"};
      options.scale = factor;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option " + arg};
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) throw UsageError{"expected an input and an output file"};
  if (options.start && options.end && *options.start > *options.end) throw UsageError{"--start lies after --end"};
  options.input = files[0];
  options.output = files[1];
  return CommandAction::convert;
}

}  // namespace vrenk::convert
