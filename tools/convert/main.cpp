// vrenk_convert: r2c grid series to NetCDF and back. The direction follows the input: a
// NetCDF file (recognised by its first bytes) becomes r2c, anything else is read as r2c.
#include <malloc.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cdo_grid.hpp"
#include "common/fatal.hpp"
#include "common/replaced_file.hpp"
#include "convert_error.hpp"
#include "convert_options.hpp"
#include "input_kind.hpp"
#include "netcdf_to_r2c.hpp"
#include "progress_bar.hpp"
#include "r2c_to_netcdf.hpp"
#include "tool_version.hpp"

namespace {

using namespace vrenk::convert;

bool ends_with_lower(std::string text, const std::string& suffix) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int run(const std::vector<std::string>& args) {
  ConvertOptions options;
  if (const std::optional<int> done = parse_command_line(args, options)) return *done;

  if (!options.cdo_grid.empty()) {
    try {
      std::cout << cdo_grid_description(options.cdo_grid);
      return 0;
    } catch (const ConvertError& e) {
      std::cerr << "vrenk_convert: " << e.what() << '\n';
      return 1;
    }
  }

  bool to_r2c = true;
  for (const std::string& input : options.inputs) {
    if (!std::ifstream(input)) {
      std::cerr << "vrenk_convert: " << input << ": cannot be opened for reading\n";
      return 1;
    }
    const InputKind kind = input_kind(input);
    // A download that is not NetCDF yet: say what it is and how to get the NetCDF out.
    if (const std::string way_out = not_netcdf_message(kind, input); !way_out.empty()) {
      std::cerr << "vrenk_convert: " << way_out << '\n';
      return 1;
    }
    if (kind != InputKind::netcdf) to_r2c = false;
  }
  if (!to_r2c && options.inputs.size() > 1) {
    std::cerr << "vrenk_convert: several inputs are read as one NetCDF series, and not all of them are NetCDF: an "
                 "r2c file converts alone\n";
    return 2;
  }
  // --var names the output variable when NetCDF is written; these read NetCDF values.
  if (!to_r2c && (options.scale || options.strict)) {
    std::cerr << "vrenk_convert: --scale and --strict apply to a NetCDF input only\n";
    return 2;
  }
  if (!to_r2c && (!options.accumulated.empty() || options.not_accumulated || options.day_start || options.hourly ||
                  options.daily)) {
    std::cerr << "vrenk_convert: --accumulated, --not-accumulated, --hourly, --daily and --day-start apply to a "
                 "NetCDF input only\n";
    return 2;
  }
  // An output named for the other format is a mistake of the command line, not a wish.
  const std::string wrong_suffix = to_r2c ? ".nc" : ".r2c";
  if (ends_with_lower(options.output, wrong_suffix) || (to_r2c && ends_with_lower(options.output, ".nc4"))) {
    std::cerr << "vrenk_convert: " << options.output << ": the input is " << (to_r2c ? "NetCDF" : "r2c")
              << ", so the output is " << (to_r2c ? "r2c" : "NetCDF") << ": expected another name\n";
    return 2;
  }
  // As vrenk does: a bad value stops before anything is written, an empty one is unset.
  if (const std::string bad = take_source_date_epoch(std::getenv("SOURCE_DATE_EPOCH"), options); !bad.empty()) {
    std::cerr << "vrenk_convert: " << bad << '\n';
    return 1;
  }
  const bool progress = !options.quiet && vrenk::tools::stderr_is_terminal();
  try {
    std::string what;
    if (to_r2c) {
      // The r2c writer writes under the temporary name itself and renames when complete.
      what = netcdf_to_r2c(options, options.output, progress);
    } else {
      vrenk::ReplacedFile output(options.output);
      what = r2c_to_netcdf(options, output.path(), progress);
      output.commit();
    }
    const std::string inputs = options.inputs.size() == 1
                                   ? options.input
                                   : std::to_string(options.inputs.size()) + " files (" + options.input + " ...)";
    std::cout << "vrenk_convert: " << inputs << " -> " << options.output << ": " << what << '\n';
    return 0;
  } catch (const ConvertError& e) {
    std::cerr << "vrenk_convert: " << e.what() << '\n';
    return 1;
  } catch (const vrenk::file_error& e) {
    std::cerr << "vrenk_convert: " << e.path << ": " << e.what() << '\n';
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The deflate filter allocates and frees its work memory (about 300 KB) for every chunk;
  // by default glibc gives it back to the system each time and takes fresh zeroed pages
  // for the next chunk, which cost more than the compression itself. Keep it.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  std::vector<std::string> args(argv + 1, argv + argc);
  return run(args);
}
