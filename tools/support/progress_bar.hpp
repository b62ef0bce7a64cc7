#pragma once
// A one-line progress bar for the tools' long reads and conversions: frames done of the
// total and the rate, redrawn in place on standard error. It draws nothing unless
// standard error is a terminal, so logs and pipes get only the tools' summary lines.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vrenk::tools {

/// Whether standard error is a terminal (where a progress bar may be drawn).
bool stderr_is_terminal();

class ProgressBar {
 public:
  /// `unit` names what is counted ("frames"); `enabled` false (for example `--quiet`,
  /// or standard error not a terminal) makes every call a no-op.
  ProgressBar(std::string_view label, std::uint64_t total, std::string_view unit, bool enabled);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar();

  /// Sets the count done; redraws at most about ten times a second.
  void update(std::uint64_t done);
  /// Draws the final state and ends the line; later calls draw nothing.
  void finish();

 private:
  void draw();

  std::string label_;
  std::string unit_;
  std::uint64_t total_ = 0;
  std::uint64_t done_ = 0;
  bool enabled_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_draw_;
};

}  // namespace vrenk::tools
