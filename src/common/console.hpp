#pragma once
// The run's console: progress lines out, the Enter key in.
#include <iosfwd>
#include <string_view>

namespace vrenk {

class Console {
 public:
  Console(std::ostream& out, std::istream& in) : out_(out), in_(in) {}

  /// Writes one line (a newline is appended).
  void line(std::string_view text);
  /// Writes an empty line.
  void empty() { line({}); }
  void flush();
  /// Waits for the Enter key; returns at once when the input is closed or at its end.
  void wait_for_enter();

  std::ostream& out() { return out_; }

 private:
  std::ostream& out_;
  std::istream& in_;
};

}  // namespace vrenk
