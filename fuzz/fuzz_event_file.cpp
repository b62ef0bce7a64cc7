// The event file reader on arbitrary event files: read as the first event of a chain, then
// read again as a chained event (which skips the list of event files and checks the flags
// against the first event). An `event_error` is a normal outcome.
#include <cstdint>
#include <string>

#include "common/fatal.hpp"
#include "event/event_file.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vrenk;
  const std::string path = fuzz::write_input("event.evt", fuzz::as_text(data, size));

  EventState state;
  try {
    EventRead first;
    read_event_file({path, {}, true}, state, first);
    FUZZ_CHECK(first.stage == EventRead::Stage::done);
    // Every name of the last list was read.
    FUZZ_CHECK(first.event_count == 0 || first.chained.size() + 1 >= static_cast<std::size_t>(first.event_count));
    // The same file once more, as the second event of the chain.
    EventRead second;
    read_event_file({path, {}, false}, state, second);
    FUZZ_CHECK(second.event_count == 0 && second.listed.empty());
  } catch (const event_error&) {
  } catch (const file_error&) {
  }
  return 0;
}
