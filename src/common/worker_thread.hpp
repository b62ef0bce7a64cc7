#pragma once
// The helper threads of a run (reading ahead, the second half of a frame count, the second
// half of a block of rows) start here. Each gets a stack of its own size: the default of
// 8 MB is mapped when a thread starts, and under a limit on the process's memory
// (`ulimit -v`) it could take the room that the run's buffers need. A thread that cannot be
// started is not an error: the caller does the work on its own thread.
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace vrenk {

/// Whether this process may run on more than one core (its CPU affinity, not only the
/// machine's count): on one core, helper threads only add switches between threads.
bool second_core_available();

class WorkerThread {
 public:
  /// What a helper thread needs: its own loop with a few locals, the line reader's calls
  /// and number parsing. Sanitizer builds put more on each frame.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  static constexpr std::size_t stack_bytes = std::size_t{4} << 20;
#else
  static constexpr std::size_t stack_bytes = std::size_t{512} << 10;
#endif

  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  /// A thread still running is joined.
  ~WorkerThread() { join(); }

  /// Runs `body` on a new thread; false (and nothing runs) when no thread can be had. The
  /// body must not throw: an exception that leaves it ends the process.
  bool start(std::function<void()> body) noexcept;
  bool joinable() const { return started_; }
  /// Waits for the thread to end; nothing when none runs.
  void join() noexcept;

 private:
  pthread_t thread_{};
  bool started_ = false;
};

}  // namespace vrenk
