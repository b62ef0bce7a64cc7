// Inputs outside what the file formats describe, through the whole program: binary
// garbage, negative grid counts, very long lines, CRLF line ends. Each run ends normally
// or with a message and exit status 1, never with a crash; data written in another
// layout gives the same run as the plain layout.
#include "e2e/bad_input.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace vrenk {
namespace {

using test::FixtureProject;
using test::RunCase;
using Lines = std::vector<std::string>;

// 4096 random bytes, NULs and every other byte value included.
std::string garbage(unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(4096, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::function<void(FixtureProject&)> file(const std::string& name, const std::string& text) {
  return [name, text](FixtureProject& project) { project.dir().write(name, text); };
}

const Lines normal_end = {"", "Normal end"};

std::function<void(FixtureProject&)> pdl_counts(int cols, int rows) {
  return [cols, rows](FixtureProject& project) { project.write_pdl(cols, rows); };
}

TEST(bad_input, empty_or_garbage_input_ends_with_a_message_or_normally) {
  ASSERT_NE(garbage(1).find('\0'), std::string::npos);
  const Lines dummy_pdl_missing = {"   0/ 0/ 0",
                                   "Back from read_evt",
                                   "Reading the pdl file",
                                   " file  dummy  not found   ios= 2",
                                   "It looks like there was no kvdm.pdl file",
                                   "If you have already run kvd.exe, you need to rename",
                                   "new.pdl to kvdm.pdl (where kvdm = your basin nime)",
                                   "program aborted in inpgrd @40"};
  const std::vector<RunCase> cases = {
      // An event file without keyword lines has no names: its pdl is "dummy", and its date 0.
      {"empty event file", file("event/event.evt", ""), dummy_pdl_missing, test::settings_echo_end()},
      {"event file", file("event/event.evt", garbage(1)), dummy_pdl_missing, test::settings_echo_end()},
      // Line 1 does not begin with '#': the old layout, whose field 1 is not a number.
      {"pdl file",
       file("basin/grid.pdl", garbage(2)),
       {"iostat=  1", "", " Problem reading  basin/grid.pdl", " The above line = values found",
        "Program aborted in inpgrd @ 235"},
       Lines{"    0    0    0    0    0    0    0    0    0    0    0    0    0  0.0  0.0"}},
      // The new layout: the keyword and text reads take any word, the x origin is no number.
      {"pdl file after a '#' line",
       file("basin/grid.pdl", "#\n" + garbage(3)),
       {"Problems reading line 9 in file:  basin/grid.pdl", "", "Program aborted in inpgrd @ 1356"},
       std::nullopt},
      // A header of defaults, ended by the first line that is no keyword: a grid of 0 x 0
      // and no frame line. The grid check warns; the empty frame at hour 1 reads nothing.
      {"hourly file", file("radcl/hourly_met.r2c", garbage(4)), normal_end, Lines{test::last_hour_line()}, 0},
      {"daily file", file("radcl/daily_met.r2c", garbage(5)), normal_end, Lines{test::last_hour_line()}, 0},
  };
  for (const RunCase& run_case : cases) test::expect_run(run_case);
}

TEST(bad_input, negative_counts_give_an_empty_grid_and_a_normal_end) {
  const std::vector<RunCase> cases = {
      {"pdl x count", pdl_counts(-3, 2), normal_end, Lines{test::last_hour_line()}, 0},
      {"pdl y count", pdl_counts(2, -1), normal_end, Lines{test::last_hour_line()}, 0},
      {"r2c y count",
       file("radcl/hourly_met.r2c",
            test::r2c_header(2, -2) + test::frame_line(1, test::january_stamp(1, 1)) + "1 2\n3 4\n"),
       normal_end, Lines{test::last_hour_line()}, 0},
  };
  for (const RunCase& run_case : cases) test::expect_run(run_case);
}

// Everything a run leaves behind, whole (the runs fix the creation date).
struct RunRecord {
  int exit_status = -1;
  std::string console, output, debug_log, daily_vs_hourly;
};

RunRecord record_run(const std::function<void(FixtureProject&)>& setup) {
  FixtureProject project;
  test::write_valid_project(project);
  setup(project);
  const test::ProgramResult result = test::run_program(project.path());
  RunRecord record;
  record.exit_status = result.exit_status;
  record.console = result.console;
  record.output = test::read_file(project.path() / "radcl/merged_met.r2c");
  record.debug_log = test::read_file(project.path() / "debug/vrenk_debug.txt");
  record.daily_vs_hourly = test::read_file(project.path() / "debug/vrenk_daily_vs_hrly.txt");
  return record;
}

// Rewrites every input file of the project.
void rewrite_inputs(FixtureProject& project, const std::function<std::string(const std::string&)>& change) {
  for (const char* name : {"event/event.evt", "basin/grid.pdl", "radcl/hourly_met.r2c", "radcl/daily_met.r2c"})
    project.dir().write(name, change(test::read_file(project.path() / name)));
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A 1000 x 1 grid; in the wide layout each value is followed by 1000 blanks, so that each
// data row is a line of 1 MB.
void write_wide_grid(FixtureProject& project, bool wide) {
  constexpr int cols = 1000;
  project.write_pdl(cols, 1);
  auto frames = [&](int count, auto value) {
    std::string text = test::r2c_header(cols, 1);
    for (int hour = 1; hour <= count; ++hour) {
      text += test::frame_line(hour, test::january_stamp(1, hour));
      for (int c = 0; c < cols; ++c) {
        text += std::to_string(value(hour, c));
        text.append(wide ? 1000 : 1, ' ');
      }
      text += "\n";
    }
    return text;
  };
  project.dir().write("radcl/hourly_met.r2c", frames(3, [](int hour, int c) { return (c + hour) % 4; }));
  project.dir().write("radcl/daily_met.r2c", frames(1, [](int, int c) { return c % 9; }));
}

TEST(bad_input, data_written_in_another_layout_gives_the_same_run) {
  const std::string megabyte(std::size_t{1} << 20, 'm');
  const auto unchanged = [](FixtureProject&) {};
  struct Variant {
    std::string name;
    std::function<void(FixtureProject&)> plain;
    std::function<void(FixtureProject&)> variant;
  };
  const std::vector<Variant> variants = {
      {"CRLF line ends everywhere", unchanged, [](FixtureProject& p) { rewrite_inputs(p, with_crlf); }},
      {"no line end after the last line", unchanged,
       [](FixtureProject& p) {
         rewrite_inputs(p, [](const std::string& text) { return text.substr(0, text.size() - 1); });
       }},
      {"comment line of 1 MB in the event file", unchanged,
       [&](FixtureProject& p) { p.write_event(2018, 1, 1, "# " + megabyte + "\n"); }},
      {"comment line of 1 MB in an r2c header", unchanged,
       [&](FixtureProject& p) {
         p.dir().write("radcl/daily_met.r2c", test::r2c_header(2, 2, "#" + megabyte + "\n") +
                                                  test::frame_line(1, test::january_stamp(1, 1)) + "8 2\n2 5\n");
       }},
      {"keyword of another application with 1 MB of value in an r2c header", unchanged,
       [&](FixtureProject& p) {
         p.dir().write("radcl/daily_met.r2c", test::r2c_header(2, 2, ":Note " + megabyte + "\n") +
                                                  test::frame_line(1, test::january_stamp(1, 1)) + "8 2\n2 5\n");
       }},
      {"data rows with 1 MB of trailing junk", unchanged,
       [&](FixtureProject& p) {
         p.dir().write("radcl/daily_met.r2c", test::r2c_header(2, 2) + test::frame_line(1, test::january_stamp(1, 1)) +
                                                  "8 2 " + megabyte + "\n2 5 junk\n");
       }},
      {"data rows split over lines, tabs and commas between values", unchanged,
       [&](FixtureProject& p) {
         p.dir().write("radcl/daily_met.r2c",
                       test::r2c_header(2, 2) + test::frame_line(1, test::january_stamp(1, 1)) + "8.0,\n\t2\n2,5\n");
       }},
      {"data rows of 1 MB", [](FixtureProject& p) { write_wide_grid(p, false); },
       [](FixtureProject& p) { write_wide_grid(p, true); }},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const RunRecord plain = record_run(v.plain);
    const RunRecord variant = record_run(v.variant);
    ASSERT_EQ(plain.exit_status, 0) << plain.console;
    EXPECT_EQ(variant.exit_status, 0);
    EXPECT_EQ(variant.console, plain.console);
    EXPECT_NE(plain.output.find(":Frame"), std::string::npos);
    EXPECT_EQ(variant.output, plain.output);
    EXPECT_EQ(variant.debug_log, plain.debug_log);
    EXPECT_EQ(variant.daily_vs_hourly, plain.daily_vs_hourly);
  }
}

}  // namespace
}  // namespace vrenk
