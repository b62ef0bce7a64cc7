// Broken pdl headers through the whole program: every stop of the grid reader and of the
// work-array allocation, with the console's last lines and the debug log, which must end
// with the echo of the read that failed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "e2e/bad_input.hpp"

namespace vrenk {
namespace {

using test::FixtureProject;
using test::padded;
using test::RunCase;

// The valid project's pdl header, one line per read (reads 1 to 14), and the debug-log
// echo line of each read.
const std::vector<std::string> pdl_lines = {
    "########################################",
    ":FileType pdl  ASCII  EnSim 1.0",
    ":Projection LatLong",
    ":Ellipsoid WGS84",
    ":Zone",
    "#",
    ":xOrigin -80.500",
    ":yOrigin 43.250",
    "#",
    ":xCount 2",
    ":yCount 2",
    ":xDelta 0.050",
    ":yDelta 0.050",
    ":endHeader",
};

// Gives the first line_count header lines, each ended by a newline, so the reader runs out of file
// at read line_count + 1. line_count must not exceed the 14 entries of pdl_lines, which are
// indexed without a check.
std::string pdl_text(std::size_t line_count) {
  std::string text;
  for (std::size_t i = 0; i < line_count; ++i) text += pdl_lines[i] + "\n";
  return text;
}

// The header with lines replaced, by their numbers from 1.
std::string pdl_with(const std::vector<std::pair<std::size_t, std::string>>& replaced) {
  // A copy, so the shared header stays the same for every later case.
  std::vector<std::string> lines = pdl_lines;
  // Numbers count from 1 and must lie in 1 to 14; when a number repeats, the later replacement
  // wins. For example {{11, ":yCount 2.0"}} turns ":yCount 2" into a count with a decimal point.
  for (const auto& [number, line] : replaced) lines[number - 1] = line;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The valid project's pdl file is replaced whole by `text`; nothing of the baseline header is
// kept.
std::function<void(FixtureProject&)> pdl(const std::string& text) {
  return [text](FixtureProject& project) { project.dir().write("basin/grid.pdl", text); };
}

// message_number is the line number the program prints, and the cases show it need not equal the
// read that failed: a file ending before read 3 gives 5, and one ending before read 14 gives 26.
std::vector<std::string> read_failed(int message_number) {
  return {"Problems reading line " + std::to_string(message_number) + " in file:  basin/grid.pdl", "",
          "Program aborted in inpgrd @ 1356"};
}

// status is the iostat the program prints; the cases pass -1 for an empty file and 5 for a line
// with a letter in a numeric field.
std::vector<std::string> old_layout_failed(int status) {
  return {"fln(3)=  basin/grid.pdl",          "iostat=  " + std::to_string(status), "",
          " Problem reading  basin/grid.pdl", " The above line = values found",     "Program aborted in inpgrd @ 235"};
}

// An iostat of 0 means the line was read without error; the stop comes from a later check of the
// values read, which `what` names.
std::vector<std::string> bad_grid(const std::string& what) {
  return {"fln(3)=  basin/grid.pdl", "iostat=  0", "", "ERROR in pdl file basin/grid.pdl: " + what,
          "Program aborted in inpgrd: bad grid header"};
}

using Lines = std::vector<std::string>;

// Every case starts from the valid project and changes only the pdl file, by removing it, putting
// a directory in its place or writing new text. Every case keeps the default exit status 1.
TEST(bad_pdl, every_stop_ends_with_its_message_and_the_echo_of_the_failing_read) {
  // zero_real and zero_count are the 12-character echoes of a real and of an integer that the
  // failing read left at 0.
  const std::string zero_real = "       0.000";
  const std::string zero_count = "           0";
  // The cases come in groups: the file cannot be opened, the file is cut short before each read, a
  // value is not a number of its kind, the old one-line layout, and a grid too large to allocate.
  // The last group expects the console to end at the allocation error and the debug log to end
  // with the pdl read.
  const std::vector<RunCase> cases = {
      {"pdl file missing",
       [](FixtureProject& p) { std::filesystem::remove(p.path() / "basin/grid.pdl"); },
       {" file  basin/grid.pdl  not found   ios= " + std::to_string(ENOENT), "It looks like there was no kvdm.pdl file",
        "If you have already run kvd.exe, you need to rename", "new.pdl to kvdm.pdl (where kvdm = your basin nime)",
        "program aborted in inpgrd @40"},
       test::settings_echo_end()},
      {"pdl file is a directory",
       [](FixtureProject& p) {
         // The file must be removed first, because a directory cannot be created where a file
         // stands.
         std::filesystem::remove(p.path() / "basin/grid.pdl");
         std::filesystem::create_directory(p.path() / "basin/grid.pdl");
       },
       {" problems opening pdl file ", "basin/grid.pdl", " ios= " + std::to_string(EISDIR),
        " filename = basin/grid.pdl", "program aborted in inpgrd @ 44"},
       test::settings_echo_end()},

      // The file ends before read k: the failing read echoes the last keyword read and the
      // untouched value.
      {"ends before read 2", pdl(pdl_text(1)), read_failed(2),
       Lines{"Echo data from     basin/grid.pdl", " ", "#################### "}},
      {"ends before read 3", pdl(pdl_text(2)), read_failed(5), Lines{":FileType pdl", padded(":FileType", 30)}},
      {"ends before read 4", pdl(pdl_text(3)), read_failed(6),
       Lines{padded(":Projection", 20) + "LatLong   ", padded(":Projection", 30)}},
      {"ends before read 5", pdl(pdl_text(4)), read_failed(7),
       Lines{padded(":Ellipsoid", 20) + "WGS84     ", padded(":Ellipsoid", 20) + "         0"}},
      {"ends before read 6", pdl(pdl_text(5)), read_failed(8),
       Lines{padded(":Zone", 20) + "         0", padded(":Zone", 20)}},
      {"ends before read 7", pdl(pdl_text(6)), read_failed(9), Lines{padded("#", 20), padded("#", 20) + zero_real}},
      {"ends before read 8", pdl(pdl_text(7)), read_failed(9),
       Lines{padded(":xOrigin", 20) + "     -80.500", padded(":xOrigin", 20) + zero_real}},
      {"ends before read 9", pdl(pdl_text(8)), read_failed(10),
       Lines{padded(":yOrigin", 20) + "      43.250", padded(":yOrigin", 20)}},
      {"ends before read 10", pdl(pdl_text(9)), read_failed(11), Lines{padded("#", 20), padded("#", 20) + zero_count}},
      {"ends before read 11", pdl(pdl_text(10)), read_failed(12),
       Lines{padded(":xCount", 20) + "           2", padded(":xCount", 20) + zero_count}},
      {"ends before read 12", pdl(pdl_text(11)), read_failed(13),
       Lines{padded(":yCount", 20) + "           2", padded(":yCount", 20) + zero_real}},
      {"ends before read 13", pdl(pdl_text(12)), read_failed(14),
       Lines{padded(":xDelta", 20) + "       0.050", padded(":xDelta", 20) + zero_real}},
      {"ends before read 14", pdl(pdl_text(13)), read_failed(26),
       Lines{"Finished reading header  basin/grid.pdl", padded(":yDelta", 20)}},

      // A value that is not a number of its kind.
      {"UTM zone not an integer", pdl(pdl_with({{3, ":Projection UTM"}, {5, ":Zone 1x"}})), read_failed(7),
       Lines{padded(":Ellipsoid", 20) + "WGS84     ", padded(":Zone", 20) + "         0"}},
      {"second origin not a number", pdl(pdl_with({{8, ":yOrigin 43.2.5"}})), read_failed(9),
       Lines{padded(":xOrigin", 20) + "     -80.500", padded(":yOrigin", 20) + zero_real}},
      {"count with a decimal point", pdl(pdl_with({{11, ":yCount 2.0"}})), read_failed(12),
       Lines{padded(":xCount", 20) + "           2", padded(":yCount", 20) + zero_count}},
      {"count beyond the integer range", pdl(pdl_with({{10, ":xCount 2147483648"}})), read_failed(11),
       Lines{padded("#", 20), padded(":xCount", 20) + zero_count}},
      {"delta not a number", pdl(pdl_with({{13, ":yDelta 0.05x"}})), read_failed(14),
       Lines{padded(":xDelta", 20) + "       0.050", padded(":yDelta", 20) + zero_real}},

      // The old one-line layout.
      {"empty file", pdl(""), old_layout_failed(-1),
       Lines{"Old format found", "", "    0    0    0    0    0    0    0    0    0    0    0    0    0  0.0  0.0"}},
      {"old layout with a letter in field 5", pdl("   10 4000 4500  300  7x0\n"), old_layout_failed(5),
       Lines{"Old format found", "", "   10 4000 4500  300    0    0    0    0    0    0    0    0    0  0.0  0.0"}},
      {"old layout with x spacing 0",
       pdl("    0                       43   30   45    0   79    0   81   30  100    0\n"),
       bad_grid("x spacing (field 15) is 0"),
       Lines{"    0    0    0    0    0   43   30   45    0   79    0   81   30 10.0  0.0",
             "   43   30   45    0   79    0   81   30    10.0     0.0"}},
      {"old layout with y maximum below y minimum", pdl("   10 4500 4000  300  790\n"),
       bad_grid("y maximum below y minimum"),
       Lines{"   10 4500 4000  300  790    0    0    0    0    0    0    0    0  0.0  0.0",
             "   10 4500 4000  300  790"}},
      {"old layout with a count beyond the integer range",
       pdl("    0                       43   30   45    0   79    0   81   301E-20  150\n"),
       bad_grid("y spacing (field 14) gives a count out of range"),
       Lines{"    0    0    0    0    0   43   30   45    0   79    0   81   30  0.0 15.0",
             "   43   30   45    0   79    0   81   30     0.0    15.0"}},

      // A grid too large for the machine: stopped before anything is allocated.
      {"counts of two billion",
       pdl(pdl_with({{10, ":xCount 2000000000"}, {11, ":yCount 2000000000"}})),
       {"Back from inpgrd", "Error with allocation of hourly_slots in vrenk"},
       test::pdl_read_end()},
  };
  // Each case gets its own project and trace. A failed ASSERT inside expect_run ends only that
  // case's checks, and the loop goes on with the next case.
  for (const RunCase& run_case : cases) test::expect_run(run_case);
}

}  // namespace
}  // namespace vrenk
