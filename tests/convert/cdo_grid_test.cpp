// A pdl header the project's tools cannot read is told the same way by each: the file as
// the user or the event file names it, the file's own line, the value and what it should be.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert/convert_test_support.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

namespace fs = std::filesystem;

TEST(cdo_grid, a_bad_pdl_value_is_told_with_the_file_and_its_line_by_every_tool) {
  test::TempDir dir;
  const fs::path project = dir / "project";
  fs::copy(fs::path(VRENK_FIXTURES) / "../../examples/grand_river", project, fs::copy_options::recursive);
  // Line 10 of the example's grid.pdl is ":xCount 24".
  std::vector<std::string> lines = test::split_lines(test::read_file(project / "basin/grid.pdl"));
  ASSERT_GE(lines.size(), 10u);
  ASSERT_EQ(lines[9], ":xCount 24");
  lines[9] = ":xCount abc";
  std::string edited;
  for (const std::string& line : lines) edited += line + "\n";
  test::write_file(project / "basin/grid.pdl", edited);

  const test::CommandResult convert =
      test::run_command(project / "basin", test::convert_command("--cdo-grid grid.pdl"));
  EXPECT_EQ(convert.exit_status, 1);
  EXPECT_EQ(convert.out, "");
  EXPECT_EQ(convert.err, "vrenk_convert: grid.pdl, line 10: ':xCount' has 'abc', not a whole number\n");

  const test::CommandResult check =
      test::run_command(project, "'" + std::string(VRENK_TOOLS_DIR) + "/vrenk_checkmerge' --project .");
  EXPECT_EQ(check.exit_status, 2);
  EXPECT_EQ(check.err, "vrenk_checkmerge: basin\\grid.pdl, line 10: ':xCount' has 'abc', not a whole number\n");

  const test::CommandResult report =
      test::run_command(project, "'" + std::string(VRENK_TOOLS_DIR) + "/vrenk_report' --quiet");
  EXPECT_EQ(report.exit_status, 1);
  EXPECT_EQ(report.out, "");
  EXPECT_EQ(report.err, "vrenk_report: basin\\grid.pdl, line 10: ':xCount' has 'abc', not a whole number\n");
}

// A file whose first line has no "#" is the old one-line layout, which gives no grid to
// describe.
TEST(cdo_grid, a_pdl_of_the_old_layout_has_no_grid_to_describe) {
  test::TempDir dir;
  for (const std::string content : {"   10 4000 4500  300  790\n", "not a pdl file at all\n"}) {
    SCOPED_TRACE(content);
    dir.write("old.pdl", content);
    const test::CommandResult convert = test::run_command(dir.path(), test::convert_command("--cdo-grid old.pdl"));
    EXPECT_EQ(convert.exit_status, 1);
    EXPECT_EQ(convert.err,
              "vrenk_convert: old.pdl: has no grid header (:Projection, :xOrigin, ... :endHeader): expected a pdl "
              "file in the keyword layout\n");
  }
}

}  // namespace
}  // namespace vrenk
