/*
 * Holds part of the process's address space under a memory limit, so that later allocations land
 * in the pages given back while optional work sees only what lies beyond. The constructor maps the
 * whole request, returns the front part at once and keeps the tail until destruction.
 */
#include "common/held_room.hpp"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>

namespace vrenk {

bool memory_limited() {
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

HeldRoom::HeldRoom(std::size_t needed, std::size_t held) {
  if (needed == 0 || !memory_limited()) return;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Rounds a byte count up to whole pages; with 4096-byte pages, 5000 becomes 8192.
  const auto pages = [&](std::size_t bytes) { return (bytes + page - 1) / page * page; };
  needed = pages(needed);
  held = std::min(pages(held), needed);
  // Private and writable, so that it counts against both limits as the run's own buffers do.
  void* room = ::mmap(nullptr, needed, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) {
    short_ = true;
    return;
  }
  if (needed > held) ::munmap(room, needed - held);
  if (held == 0) return;
  room_ = static_cast<char*>(room) + (needed - held);
  bytes_ = held;
}

HeldRoom::~HeldRoom() {
  if (room_ != nullptr) ::munmap(room_, bytes_);
}

}  // namespace vrenk
