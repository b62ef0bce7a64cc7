#include <cstdlib>
#include <cstring>
#include <iostream>

#include "driver/run_driver.hpp"

int main() {
  vrenk::RunOptions options;
  // VRENK_THREADS=1 keeps the run on one thread (a machine shared with other work).
  if (const char* threads = std::getenv("VRENK_THREADS"); threads != nullptr && std::strcmp(threads, "1") == 0)
    options.read_ahead = false;
  options.source_date_epoch = std::getenv("SOURCE_DATE_EPOCH");
  return vrenk::run_vrenk(std::cout, std::cin, options);
}
