// An r2c file whose header section has no ":endHeader" runs into its first frame: the
// ":Frame" line is read as a keyword line of the header, and the section ends at the
// first data row. The file's first frame is still that frame, as hourly and as daily input.
#include <gtest/gtest.h>

#include <string>

#include "e2e/bad_input.hpp"

namespace vrenk {
namespace {

using test::FixtureFrame;
using test::FixtureProject;
using test::january_stamp;

std::string hour_stamp(int n) { return january_stamp(1 + n / 24, n % 24); }

struct Record {
  int exit_status = -1;
  std::string console, output, debug_log, daily_vs_hourly;
};

// Two days of hourly frames and two daily frames on a 2 x 2 grid; `drop_end` names the
// input whose ":endHeader" line is left out.
Record run_two_days(const std::string& drop_end) {
  FixtureProject project;
  project.write_event(2018, 1, 1);
  project.write_pdl(2, 2);
  std::vector<FixtureFrame> hourly;
  for (int n = 1; n <= 48; ++n)
    hourly.push_back({hour_stamp(n), {static_cast<float>(n % 3), 1, 0, static_cast<float>(n % 2)}});
  project.write_r2c("radcl/hourly_met.r2c", 2, 2, hourly);
  project.write_r2c("radcl/daily_met.r2c", 2, 2, {{hour_stamp(1), {8, 2, 2, 5}}, {hour_stamp(25), {4, 1, 1, 3}}});
  if (!drop_end.empty()) {
    std::string text = test::read_file(project.path() / drop_end);
    const std::size_t at = text.find(":endHeader\n");
    EXPECT_NE(at, std::string::npos);
    text.erase(at, 11);
    project.dir().write(drop_end, text);
  }
  const auto result = test::run_program(project.path());
  Record record;
  record.exit_status = result.exit_status;
  record.console = result.console;
  for (const std::string& line : test::split_lines(test::read_file(project.path() / "radcl/merged_met.r2c")))
    record.output += (line.starts_with(":CreationDate") ? ":CreationDate" : line) + "\n";
  record.debug_log = test::read_file(project.path() / "debug/vrenk_debug.txt");
  record.daily_vs_hourly = test::read_file(project.path() / "debug/vrenk_daily_vs_hrly.txt");
  return record;
}

TEST(header_without_end, the_first_frame_is_the_frame_line_inside_the_header) {
  const Record plain = run_two_days("");
  ASSERT_EQ(plain.exit_status, 0) << plain.console;
  ASSERT_NE(plain.output.find(":Frame"), std::string::npos);

  // Read last, the daily file's header has its frame numbered 1 inside the header: the
  // reference stays the hourly file's, which gives that frame hour 1, and day 1 gets the
  // first daily frame, not the second.
  const Record daily = run_two_days("radcl/daily_met.r2c");
  EXPECT_EQ(daily.exit_status, 0);
  EXPECT_EQ(daily.console, plain.console);
  EXPECT_EQ(daily.output, plain.output);
  EXPECT_EQ(daily.debug_log, plain.debug_log);
  EXPECT_EQ(daily.daily_vs_hourly, plain.daily_vs_hourly);

  // Read first, the hourly file's frame numbered 1 sets no reference (the scan starts
  // after the header section), so its hour counts from the run's initial reference; the
  // daily header then sets the reference for both files and the run is the same.
  const Record hourly = run_two_days("radcl/hourly_met.r2c");
  EXPECT_EQ(hourly.exit_status, 0);
  EXPECT_EQ(hourly.output, plain.output);
  EXPECT_EQ(hourly.debug_log, plain.debug_log);
  EXPECT_EQ(hourly.daily_vs_hourly, plain.daily_vs_hourly);
  const std::string warning =
      "finished reading 1st frame header in  radcl/hourly_met.r2c\nframeHour= 58994882\nWARNING:\n"
      "first frame not labeled as frame # 1\nin file  radcl/hourly_met.r2c\n\n";
  EXPECT_EQ(plain.console.find(warning), std::string::npos);
  EXPECT_NE(hourly.console.find(warning), std::string::npos) << hourly.console;
}

}  // namespace
}  // namespace vrenk
