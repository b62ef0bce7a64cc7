#pragma once
// Room held for what a run must still allocate, under a limit on the process's memory
// (`ulimit -v`, `ulimit -d`): while it is held, optional work that allocates as much as it
// can get (a helper thread's stack, a read-ahead ring) gets only what is left beyond it,
// and goes without when that is too little, instead of taking the room the run needs next.
// Without a limit nothing is held and nothing is asked of the system.
#include <cstddef>

namespace vrenk {

/// Whether the process runs under a limit on its address space or its data.
bool memory_limited();

class HeldRoom {
 public:
  /// When memory is limited: asks for `needed` bytes of address space (no page of it is
  /// touched) and holds the last `held` of them (at most `needed`), giving the rest back
  /// for what is allocated first.
  HeldRoom(std::size_t needed, std::size_t held);
  ~HeldRoom();
  HeldRoom(const HeldRoom&) = delete;
  HeldRoom& operator=(const HeldRoom&) = delete;

  /// Under a limit, `needed` is not there: optional work should not start at all.
  bool short_of_room() const { return short_; }

 private:
  void* room_ = nullptr;
  std::size_t bytes_ = 0;
  bool short_ = false;
};

}  // namespace vrenk
