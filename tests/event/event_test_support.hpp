#pragma once
// A project directory for event-file tests: event files are written into it, read with
// `read_evt` as the run driver would, and the console and debug log are looked at.
#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.hpp"
#include "event/event_reader.hpp"
#include "event/event_settings.hpp"
#include "support/test_support.hpp"

namespace vrenk::test {

struct EventProject {
  explicit EventProject(std::string keyboard = {}) : captured(std::move(keyboard)) {
    captured.open_debug_files(dir.path());
  }

  Run& run() { return captured.run; }
  void write(const std::string& name, std::string_view content) const { dir.write(name, content); }
  /// Reads the event file `name` as event `id`, as the run driver does.
  void read(int id, const std::string& name) {
    run().id = id;
    run().fln.set(99, name);
    read_evt(run(), state, rain_conversion);
  }
  /// Writes the event file and reads it as event 1.
  void read_first(std::string_view content) {
    write("event/event.evt", content);
    read(1, "event/event.evt");
  }
  std::vector<std::string> console_lines() const { return split_lines(captured.console()); }
  std::vector<std::string> debug_lines() {
    run().debug_log.flush();
    return split_lines(read_file(dir.path() / "debug/vrenk_debug.txt"));
  }

  TempDir dir;
  ScopedCwd cwd{dir.path()};  // names in event files are relative to the project
  CapturedRun captured;
  EventState state;
  float rain_conversion = -1;
};

}  // namespace vrenk::test
