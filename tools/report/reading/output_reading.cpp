#include "reading/output_reading.hpp"

#include <sys/stat.h>

#include "common/file_paths.hpp"
#include "common/replaced_file.hpp"

namespace vrenk::report {

namespace {

bool modified_time(const std::string& path, struct timespec& when) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  when = info.st_mtim;
  return true;
}

bool earlier(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace

OutputReading::OutputReading(const project::ProjectFile& name, const InputRecord& hourly, const InputRecord& daily,
                             bool run_went_past) {
  OutputRecord& merged = record_;
  merged.name = name.name;
  // The file that holds the event's output as the last run left it: NAME.partial when that
  // run stopped inside the event (the partial file is then at least as new as any NAME
  // beside it, which an earlier run left), else NAME.
  const std::string path = name.path.string();
  const std::string partial = partial_path_of(path);
  struct timespec partial_time {};
  struct timespec final_time {};
  const bool has_partial = !path.empty() && modified_time(partial, partial_time);
  const bool has_final = !path.empty() && modified_time(path, final_time);
  merged.partial = has_partial && !run_went_past && (!has_final || !earlier(partial_time, final_time));
  merged.read_name = merged.partial ? partial_path_of(name.name) : name.name;
  if (!has_partial && !has_final) return;
  const std::string read_path = merged.partial ? partial : path;

  // An input written after the output: the output was not made from it as it is.
  struct timespec output_time = merged.partial ? partial_time : final_time;
  if (!merged.partial)
    for (const InputRecord* input : {&hourly, &daily}) {
      struct timespec input_time {};
      if (modified_time(input->schedule.file.path.string(), input_time) && earlier(output_time, input_time)) {
        merged.older_than = input->name;
        break;
      }
    }

  r2c::ReadOptions options;
  options.name = merged.read_name;
  options.asterisks_as_nan = true;
  // The output is read like the daily input: two frames ahead of the merge's day end at
  // most on a large grid, so that the frames read ahead stay a small part of the memory.
  options.read_ahead_bytes = std::uint64_t{8} << 20;
  try {
    reader_.emplace(r2c::Reader::open(read_path, options));
    merged.header = reader_->header();
    merged.fill = project::output_fill(*merged.header);
    merged.frames_in_file = reader_->frame_count();
    merged.rows = reader_->header().rows();
    merged.cols = reader_->header().cols();
  } catch (const r2c::error& e) {
    reader_.reset();
    // A run stopped before its first frames were written leaves a header cut short.
    merged.state = e.code() == r2c::error::kind::header_ends ? OutputFileState::no_header : OutputFileState::bad_header;
    merged.fault = e.what();
    return;
  }
  merged.state = OutputFileState::reading;
}

const r2c::Frame* OutputReading::frame_with_stamp(const FrameStamp& stamp) {
  OutputRecord& merged = record_;
  if (!merged.has_frames_left()) return nullptr;
  const std::optional<r2c::FrameLine> upcoming = reader_->upcoming();
  if (!upcoming || !(upcoming->stamp == stamp)) return nullptr;
  try {
    // The output's frames come in the order of its stamps: the next one is due now.
    frame_ = *reader_->next();
  } catch (const r2c::error& e) {
    // Only the file's last frame may be cut short (a run that was stopped while writing);
    // a bad frame before it is a damaged file.
    const bool last = merged.frames_read + 1 >= merged.frames_in_file;
    merged.state =
        e.code() == r2c::error::kind::bad_row && last ? OutputFileState::truncated : OutputFileState::unreadable;
    merged.fault = e.what();
    return nullptr;
  }
  ++merged.frames_read;
  if (!merged.any_read) merged.first_stamp = frame_.stamp;
  merged.any_read = true;
  merged.last_stamp = frame_.stamp;
  if (frame_.asterisks.count > 0) {
    if (merged.asterisks == 0) {
      merged.asterisk_frame = frame_.number;
      merged.asterisk_stamp = frame_.stamp;
      merged.asterisk_row = frame_.asterisks.first_row;
      merged.asterisk_col = frame_.asterisks.first_value;
    }
    merged.asterisks += frame_.asterisks.count;
  }
  return &frame_;
}

}  // namespace vrenk::report
