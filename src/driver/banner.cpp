/*
 * Builds the 18 banner lines once and prints them. Each of the nine middle rows joins one row of
 * every capital letter, and `boxed` pads or cuts each inner text to 53 columns between two stars.
 * The result matches the 55-star top and bottom lines. The disclaimer is written separately and
 * ends with the "Normal end" line.
 */
#include "driver/banner.hpp"

#include <string_view>

#include "common/console.hpp"
#include "common/text.hpp"

namespace vrenk {

namespace {

// The program name in block capitals, nine rows high, each capital drawn with its own
// letter: five letters of 9 columns and four gaps of 2 fill the 53 inner columns.
constexpr std::array<const char*, 9> kV = {"V       V", "V       V", "V       V", " V     V ", " V     V ",
                                           "  V   V  ", "  V   V  ", "   V V   ", "    V    "};
constexpr std::array<const char*, 9> kR = {"RRRRRRR  ", "R      R ", "R      R ", "R      R ", "RRRRRRR  ",
                                           "R   R    ", "R    R   ", "R     R  ", "R      R "};
constexpr std::array<const char*, 9> kE = {"EEEEEEEEE", "E        ", "E        ", "E        ", "EEEEEEE  ",
                                           "E        ", "E        ", "E        ", "EEEEEEEEE"};
constexpr std::array<const char*, 9> kN = {"N       N", "NN      N", "N N     N", "N  N    N", "N   N   N",
                                           "N    N  N", "N     N N", "N      NN", "N       N"};
constexpr std::array<const char*, 9> kK = {"K      K ", "K     K  ", "K    K   ", "K   K    ", "KKKK     ",
                                           "K   K    ", "K    K   ", "K     K  ", "K      K "};

// One line of the box: the text in 53 columns between two stars. Built by appending:
// g++ 12 warns falsely (-Wrestrict) about "*" + std::string&&.
std::string boxed(std::string_view inner) {
  // pad_right cuts a longer text to 53, so no boxed line exceeds 55 characters.
  std::string line(1, '*');
  line += pad_right(inner, 53);
  line += '*';
  return line;
}

std::array<std::string, 18> make_banner() {
  // 55 = 53 inner columns plus the two border stars.
  const std::string stars(55, '*');
  const std::string empty = boxed("");
  std::array<std::string, 18> lines;
  lines[0] = stars;
  lines[1] = empty;
  for (std::size_t row = 0; row < 9; ++row) {
    // Row 0, for example, is 9 + 2 + 9 + 2 + 9 + 2 + 9 + 2 + 9 = 53 characters, so pad_right adds
    // no blanks.
    std::string inner = std::string(kV[row]) + "  " + kR[row] + "  " + kE[row] + "  " + kN[row] + "  " + kK[row];
    lines[2 + row] = boxed(inner);
  }
  lines[11] = empty;
  lines[12] = empty;
  lines[13] = "*             Version  1   Feb. 17, 2018              *";
  lines[14] = empty;
  // The 52-character text gets one blank added to fill 53 columns.
  lines[15] = boxed("   Daily-hourly precipitation merge for the model   ");
  lines[16] = empty;
  lines[17] = stars;
  return lines;
}

}  // namespace

const std::array<std::string, 18>& banner_lines() {
  // A function-local static is built on the first call only, even when first calls come from
  // several threads, and is shared by every later call.
  static const std::array<std::string, 18> lines = make_banner();
  return lines;
}

void write_banner(Console& console) {
  // Prints the same 18 lines each time, one per console line.
  for (const std::string& text : banner_lines()) console.line(text);
}

void write_disclaimer(Console& console) {
  console.line("DISCLAIMER");
  console.line("This program is provided as is, without warranty of any kind,");
  console.line("express or implied, including but not limited to the warranties");
  console.line("of merchantability, fitness for a particular purpose and");
  console.line("noninfringement. The user is responsible for checking that the");
  console.line("gridded precipitation it writes is fit for the intended use:");
  console.line("the hourly input decides how each daily amount is spread over");
  console.line("the day, and errors in either input carry into the output.");
  console.line("In no event shall the authors be liable for any claim or damages.");
  console.empty();
  console.line("Please report problems with the inputs and outputs it was run on,");
  console.line("so that they can be reproduced.");
  console.empty();
  console.line("Normal end");
}

}  // namespace vrenk
