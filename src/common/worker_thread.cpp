/*
 * Starts helper threads with pthreads so that each can have a smaller stack. The body is handed to
 * the thread on the heap and freed by the thread itself.
 */
#include "common/worker_thread.hpp"

#include <sched.h>

#include <exception>
#include <thread>

namespace vrenk {

namespace {

void* run_body(void* argument) {
  // Takes ownership of the copy made in `start`, so it is freed when the body returns.
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
  try {
    (*body)();
  } catch (...) {
    std::terminate();  // a helper's work has no one to report to: its bodies catch what they expect
  }
  return nullptr;
}

}  // namespace

bool second_core_available() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  // The affinity mask counts the cores this process may use. hardware_concurrency is the fallback
  // and can return 0, which reads as one core.
  if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores) > 1;
  return std::thread::hardware_concurrency() > 1;
}

bool WorkerThread::start(std::function<void()> body) noexcept {
  if (started_) return false;
  std::function<void()>* argument = nullptr;
  try {
    // The body is copied to the heap because the new thread gets only a void pointer and may
    // outlive this call.
    argument = new std::function<void()>(std::move(body));
  } catch (...) {
    return false;
  }
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) {
    delete argument;
    return false;
  }
  ::pthread_attr_setstacksize(&attributes, stack_bytes);
  const int status = ::pthread_create(&thread_, &attributes, run_body, argument);
  ::pthread_attr_destroy(&attributes);
  if (status != 0) {
    // run_body never ran, so the copy is still owned here.
    delete argument;
    return false;
  }
  started_ = true;
  return true;
}

void WorkerThread::join() noexcept {
  if (!started_) return;
  ::pthread_join(thread_, nullptr);
  // Cleared so that the destructor does not join twice and `start` may be called again.
  started_ = false;
}

}  // namespace vrenk
