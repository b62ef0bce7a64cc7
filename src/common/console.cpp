#include "common/console.hpp"

#include <istream>
#include <ostream>
#include <string>

namespace vrenk {

void Console::line(std::string_view text) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.put('\n');
}

void Console::flush() { out_.flush(); }

void Console::wait_for_enter() {
  out_.flush();
  std::string ignored;
  std::getline(in_, ignored);  // end of input or a closed stream ends the wait too
}

}  // namespace vrenk
