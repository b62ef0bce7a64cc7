#pragma once
// Helpers shared by the fuzz targets: in-memory input files that the readers open by name,
// and a check that stops the fuzzer with a finding when an invariant does not hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrenk::fuzz {

/// Puts `data` into the in-memory file called `name` (made at the first call for that name,
/// emptied and rewritten at every later one) and returns a path under which the readers
/// open it like any file. Nothing goes to disk, so each input costs a few system calls.
std::string write_input(std::string_view name, std::string_view data);

/// Reports a broken invariant and aborts, which the fuzzer records as a crash.
[[noreturn]] void fail(const char* what, const char* file, int line);

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vrenk::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::vrenk::fuzz::fail(#condition, __FILE__, __LINE__))
