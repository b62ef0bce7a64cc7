#include "driver/event_loop.hpp"

#include "driver/session.hpp"

namespace vrenk {

void run_event_loop(Session& session) { (void)session; }

}  // namespace vrenk
