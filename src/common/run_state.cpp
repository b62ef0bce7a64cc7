/*
 * Checks slot numbers of the file-name table and stores names cut to capacity without trailing
 * blanks.
 */
#include "common/run_state.hpp"

#include <stdexcept>

#include "common/text.hpp"

namespace vrenk {

std::size_t FileNameTable::checked(int slot) {
  if (slot < 1 || slot > slots) throw std::out_of_range("file-name slot " + std::to_string(slot));
  return static_cast<std::size_t>(slot);
}

void FileNameTable::set(int slot, std::string_view name) {
  // Slot 0 of the vector exists but is never reached.
  names_.at(checked(slot)) = std::string(trim_right(name.substr(0, capacity)));
}

}  // namespace vrenk
