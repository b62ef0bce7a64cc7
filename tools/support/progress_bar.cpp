/*
 * Draws one progress line on standard error and overwrites it in place with a carriage return.
 * update stores the count and redraws at most every 100 ms, and finish draws once more and ends
 * the line. The destructor calls finish, so a bar that is never finished still ends its line.
 */
#include "progress_bar.hpp"

#include <unistd.h>

#include <algorithm>

namespace vrenk::tools {

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

ProgressBar::ProgressBar(std::string_view label, std::uint64_t total, std::string_view unit, bool enabled)
    : label_(label), unit_(unit), total_(total), enabled_(enabled), start_(std::chrono::steady_clock::now()) {
  // Backdating the last draw by a second lets the first update draw at once.
  last_draw_ = start_ - std::chrono::seconds(1);
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update(std::uint64_t done) {
  if (!enabled_) return;
  done_ = done;
  const auto now = std::chrono::steady_clock::now();
  // A skipped redraw still keeps done_, so the next draw or finish shows it.
  if (now - last_draw_ < std::chrono::milliseconds(100)) return;
  last_draw_ = now;
  draw();
}

void ProgressBar::finish() {
  if (!enabled_) return;
  draw();
  std::fputc('\n', stderr);
  std::fflush(stderr);
  // This makes later updates and the destructor's finish do nothing, so the line is ended once.
  enabled_ = false;
}

void ProgressBar::draw() {
  constexpr int width = 30;
  // A total of 0 draws a full bar. For example, done 45 of 100 fills 13 of 30 cells, since 13.5 is
  // truncated.
  const double fraction = total_ > 0 ? std::min(1.0, static_cast<double>(done_) / static_cast<double>(total_)) : 1.0;
  const int filled = static_cast<int>(fraction * width);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // This is the average rate since construction.
  const double rate = seconds > 0 ? static_cast<double>(done_) / seconds : 0.0;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(width - filled), '.');
  std::fprintf(stderr, "\r%s [%s] %llu/%llu %s, %.0f %s/s ", label_.c_str(), bar.c_str(),
               static_cast<unsigned long long>(done_), static_cast<unsigned long long>(total_), unit_.c_str(), rate,
               unit_.c_str());
  std::fflush(stderr);
}

}  // namespace vrenk::tools
