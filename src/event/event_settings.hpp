#pragma once
// The event record as read, the settings in effect, and what the first event fixes
// for the events chained after it.
namespace vrenk {

/// Everything the event reader keeps from one read to the next.
struct EventState {
  // Filled in with the event record, model settings and first-event memory.
};

}  // namespace vrenk
