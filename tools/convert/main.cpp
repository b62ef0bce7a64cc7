// vrenk_convert: r2c grid series to NetCDF and back. The direction follows the input: a
// NetCDF file (recognised by its first bytes) becomes r2c, anything else is read as r2c.
#include <malloc.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "common/replaced_file.hpp"
#include "convert_error.hpp"
#include "convert_options.hpp"
#include "netcdf_to_r2c.hpp"
#include "progress_bar.hpp"
#include "r2c_to_netcdf.hpp"
#include "tool_version.hpp"

namespace {

using namespace vrenk::convert;

// Classic NetCDF starts with "CDF", NetCDF-4 with the HDF5 signature.
bool is_netcdf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  if (in.gcount() < 4) return false;
  return (magic[0] == 'C' && magic[1] == 'D' && magic[2] == 'F') ||
         (magic[0] == '\x89' && magic[1] == 'H' && magic[2] == 'D' && magic[3] == 'F');
}

bool ends_with_lower(std::string text, const std::string& suffix) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int run(const std::vector<std::string>& args) {
  ConvertOptions options;
  try {
    switch (parse_command_line(args, options)) {
      case CommandAction::help:
        std::cout << usage_text();
        return 0;
      case CommandAction::version:
        std::cout << "vrenk_convert " << vrenk::tools::version << '\n';
        return 0;
      case CommandAction::convert:
        break;
    }
  } catch (const UsageError& e) {
    std::cerr << "vrenk_convert: " << e.message << "\n\n" << usage_text();
    return 2;
  }

  if (!std::ifstream(options.input)) {
    std::cerr << "vrenk_convert: " << options.input << ": cannot be opened for reading\n";
    return 1;
  }
  const bool to_r2c = is_netcdf(options.input);
  // --var names the output variable when NetCDF is written; these two read NetCDF values.
  if (!to_r2c && (options.scale || options.strict)) {
    std::cerr << "vrenk_convert: --scale and --strict apply to a NetCDF input only\n";
    return 2;
  }
  // An output named for the other format is a mistake of the command line, not a wish.
  const std::string wrong_suffix = to_r2c ? ".nc" : ".r2c";
  if (ends_with_lower(options.output, wrong_suffix) || (to_r2c && ends_with_lower(options.output, ".nc4"))) {
    std::cerr << "vrenk_convert: " << options.output << ": the input is " << (to_r2c ? "NetCDF" : "r2c")
              << ", so the output is " << (to_r2c ? "r2c" : "NetCDF") << ": expected another name\n";
    return 2;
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
    std::cout << "vrenk_convert: " << options.input << " -> " << options.output << ": " << what << '\n';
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
