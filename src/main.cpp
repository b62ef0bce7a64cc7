#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "driver/program_options.hpp"
#include "driver/run_driver.hpp"

int main(int argc, char** argv) {
  // The command line is settled before anything is written: bad usage leaves no file.
  const vrenk::ProgramRequest request = vrenk::parse_program_arguments(std::vector<std::string>(argv + 1, argv + argc));
  if (request.kind != vrenk::ProgramRequest::Kind::run) return vrenk::answer_request(request, std::cout, std::cerr);
  vrenk::RunOptions options;
  options.fill_dry = request.fill_dry;
  // VRENK_THREADS=1 keeps the run on one thread (a machine shared with other work);
  // VRENK_THREADS=2 uses the second core whatever the size of the frames.
  if (const char* threads = std::getenv("VRENK_THREADS"); threads != nullptr) {
    if (std::strcmp(threads, "1") == 0) options.threads = vrenk::RunOptions::Threads::never;
    if (std::strcmp(threads, "2") == 0) options.threads = vrenk::RunOptions::Threads::always;
  }
  options.source_date_epoch = std::getenv("SOURCE_DATE_EPOCH");
  return vrenk::run_vrenk(std::cout, std::cin, options);
}
