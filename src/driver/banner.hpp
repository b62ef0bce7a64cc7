#pragma once
// The opening and closing banner and the disclaimer.
#include <array>
#include <string>

namespace vrenk {

class Console;

/// The 18 banner lines, 55 characters each.
const std::array<std::string, 18>& banner_lines();
void write_banner(Console& console);
void write_disclaimer(Console& console);

}  // namespace vrenk
