#pragma once
// The program's lines for its inputs. The project library reads the event's inputs
// (`project::EventInputs`) and tells what it finds as notices and typed errors in the r2c
// library's words; here they become the program's console and debug-log lines, naming each
// input by its handle number (295 hourly, 298 daily) and file-name slot (65, 68), and a
// fault stops the run with the program's stop lines ("Program aborted in read_r2c @ 95",
// " Stopped in read_r2c @ 137", ...).
#include <cstdint>
#include <string>
#include <vector>

#include "common/run_state.hpp"
#include "project/event_inputs.hpp"

namespace vrenk {

// The handles and file-name slots of the merge's inputs.
inline constexpr std::int32_t kHourlyUnit = 295;  // hourly input, file name in slot 65
inline constexpr std::int32_t kHourlySlot = 65;
inline constexpr std::int32_t kDailyUnit = 298;  // daily input, file name in slot 68
inline constexpr std::int32_t kDailySlot = 68;

std::int32_t unit_of(project::InputRole role);
std::int32_t slot_of(project::InputRole role);

/// Writes the program's lines for what the reading of an input tells: "Opened unit ..."
/// (with a debug level above 0), the header's warnings, the grid check's lines, the
/// first-frame warning, "Finished reading the header in ..." and "read_r2c: Closed unit ...".
void write_input_notice(Run& run, const project::InputNotice& notice);

/// The program's lines for a fault of an input whose frames have `cols` columns.
std::vector<std::string> input_stop_lines(const project::input_error& fault, std::int32_t cols);

/// Writes those lines and stops the run.
[[noreturn]] void stop_on_input_error(Run& run, const project::input_error& fault, std::int32_t cols);

}  // namespace vrenk
