#pragma once
// Helpers shared by the fuzz targets: a private directory for the files a target writes,
// and a check that stops the fuzzer with a finding when an invariant does not hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrenk::fuzz {

/// The target's own directory under /tmp, made at the first call and removed at exit.
const std::string& work_dir();

/// Writes `data` to `name` in the work directory (replacing the file); returns its path.
std::string write_input(std::string_view name, std::string_view data);

/// Reports a broken invariant and aborts, which the fuzzer records as a crash.
[[noreturn]] void fail(const char* what, const char* file, int line);

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace vrenk::fuzz

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::vrenk::fuzz::fail(#condition, __FILE__, __LINE__))
