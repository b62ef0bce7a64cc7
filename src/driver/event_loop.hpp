#pragma once
// The body of the run: run set-up, the events of the chain, and their hours.
namespace vrenk {

struct Session;

void run_event_loop(Session& session);

}  // namespace vrenk
