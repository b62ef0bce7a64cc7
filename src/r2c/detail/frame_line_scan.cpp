/*
 * Scans a part of a file from an offset on a worker thread: start stores the path and offset,
 * clears found_ and launches scan; finish joins and hands found_ over, so the caller reads it only
 * after the thread is done. The destructor sets the atomic cancel flag, which the loop checks
 * before each line, then joins.
 */
#include "r2c/detail/frame_line_scan.hpp"

#include <new>

#include "common/fatal.hpp"
#include "common/keyword_line.hpp"
#include "common/line_reader.hpp"

namespace vrenk::r2c::detail {

FrameLineScan::~FrameLineScan() {
  if (!thread_.joinable()) return;
  cancel_ = true;
  thread_.join();
}

bool FrameLineScan::start(const std::string& path, std::uint64_t from) {
  path_ = path;
  from_ = from;
  found_ = FrameLinesFound{};
  cancel_ = false;
  return thread_.start([this]() noexcept { scan(); });
}

FrameLinesFound& FrameLineScan::finish() {
  if (thread_.joinable()) thread_.join();
  return found_;
}

void FrameLineScan::scan() noexcept {
  try {
    LineReader file;
    int error_code = 0;
    if (!file.open(path_, error_code)) return;
    std::string_view raw;
    try {
      // The line holding byte from - 1 is the other part's; the next one begins at `from`
      // or later.
      file.seek(from_ - 1);
      // No line after the seek point means the part holds no frame lines and is usable as it is,
      // empty.
      if (!file.next(raw)) {
        found_.usable = true;
        return;
      }
      std::string line;
      KeywordLine keyword_line;
      while (!cancel_ && file.next_colon_line(raw)) {
        line.assign(raw.substr(0, line_capacity));
        found_.last_line = line;
        if (!parse_keyword_line(line, keyword_line) || keyword_line.keyword != ":frame") continue;
        // At the memory bound, this frame line's offset is where the caller's own scan takes over.
        if (found_.texts.size() + found_.last_line.size() > max_text_bytes) {
          found_.resume_at = file.line_offset();
          break;
        }
        found_.lines.push_back(FrameLinesFound::Line{file.line_offset(), found_.texts.size(), found_.last_line.size()});
        found_.texts += found_.last_line;
      }
    } catch (const file_error&) {
      found_.read_failed = true;
    }
    // A cancelled scan was cut short, so what it found is marked unusable.
    found_.usable = !cancel_;
  } catch (...) {  // no memory for the texts: the caller scans this part itself
    found_ = FrameLinesFound{};
  }
}

}  // namespace vrenk::r2c::detail
