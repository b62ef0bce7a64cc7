#pragma once
// Free-format lines: items separated by one blank. Texts are written as given,
// integers in their shortest form, 32-bit reals by `free_real`.
#include <string>
#include <string_view>
#include <type_traits>

#include "common/number_format.hpp"

namespace vrenk {

namespace detail {
inline void append_item(std::string& out, std::string_view text) { out += text; }
inline void append_item(std::string& out, const std::string& text) { out += text; }
inline void append_item(std::string& out, const char* text) { out += text; }
inline void append_item(std::string& out, char c) { out += c; }
inline void append_item(std::string& out, float value) { out += free_real(value); }
template <typename T>
  requires std::is_integral_v<T>
void append_item(std::string& out, T value) {
  out += std::to_string(value);
}
}  // namespace detail

template <typename... Items>
std::string free_line(const Items&... items) {
  std::string out;
  bool first = true;
  auto add = [&](const auto& item) {
    if (!first) out += ' ';
    first = false;
    detail::append_item(out, item);
  };
  (add(items), ...);
  return out;
}

}  // namespace vrenk
