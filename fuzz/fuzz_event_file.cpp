// The event file reader on arbitrary event files: read as the first event of a run, then
// read again as a chained event (which skips the list of event files and checks the flags
// against the first event). A stop with a message is a normal outcome.
#include <cstdint>
#include <sstream>
#include <string>

#include "common/fatal.hpp"
#include "common/run_state.hpp"
#include "event/event_reader.hpp"
#include "fuzz_support.hpp"

namespace {

void open_or_abort(vrenk::OutputFile& file) {
  int error_code = 0;
  if (!file.open("/dev/null", error_code)) vrenk::fuzz::fail("cannot open /dev/null", __FILE__, __LINE__);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vrenk;
  const std::string path = fuzz::write_input("event.evt", fuzz::as_text(data, size));

  std::ostringstream out;
  std::istringstream keyboard("\n\n\n");
  Run run(out, keyboard);
  open_or_abort(run.debug_log);
  open_or_abort(run.daily_vs_hrly);
  run.fln.set(99, path);

  EventState state;
  float rain_conversion = 0;
  try {
    run.id = 1;
    read_evt(run, state, rain_conversion);
    FUZZ_CHECK(run.event_count >= 1);
    FUZZ_CHECK(run.event_count == 1 || run.event_fln.size() >= static_cast<std::size_t>(run.event_count) + 1);
    // The same file once more, as the second event of the chain.
    run.fln.set(99, path);
    run.id = 2;
    read_evt(run, state, rain_conversion);
  } catch (const fatal_stop&) {
  } catch (const file_error&) {
  }
  return 0;
}
