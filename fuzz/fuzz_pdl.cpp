// The pdl header reader on arbitrary files, in both layouts. A stop with a message is a
// normal outcome; a grid it accepts must have been counted without overflow.
#include <cstdint>
#include <sstream>
#include <string>

#include "common/fatal.hpp"
#include "common/run_state.hpp"
#include "fuzz_support.hpp"
#include "grid/pdl_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vrenk;
  const std::string path = fuzz::write_input("grid.pdl", fuzz::as_text(data, size));

  std::ostringstream out;
  std::istringstream keyboard("\n");
  Run run(out, keyboard);
  int error_code = 0;
  if (!run.debug_log.open("/dev/null", error_code)) fuzz::fail("cannot open /dev/null", __FILE__, __LINE__);
  run.fln.set(3, path);

  std::int32_t ixr = 0;
  std::int32_t iyr = 0;
  try {
    inpgrd(run, ixr, iyr, 1);
  } catch (const fatal_stop&) {
  } catch (const file_error&) {
  }
  return 0;
}
