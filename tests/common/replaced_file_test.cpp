// An output appears under its name only when it is complete.
#include "common/replaced_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/fatal.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

namespace fs = std::filesystem;

// A ReplacedFile writes to name plus ".partial", and commit renames that over the name. So the old
// content stays readable until the commit, and no partial file remains after it.
TEST(replaced_file, the_name_is_given_by_commit_and_a_dropped_file_is_removed_or_kept) {
  test::TempDir dir;
  const std::string name = (dir / "out.txt").string();
  test::write_file(name, "old\n");
  {
    ReplacedFile file(name);
    EXPECT_EQ(file.path(), name + ".partial");
    std::ofstream(file.path()) << "new\n";
    EXPECT_EQ(test::read_file(name), "old\n");
    file.commit();
    EXPECT_TRUE(file.committed());
  }
  EXPECT_EQ(test::read_file(name), "new\n");
  EXPECT_FALSE(fs::exists(name + ".partial"));

  // Destroyed without a commit, the partial file is deleted or left behind, as the Unfinished
  // choice says. Either way the named file keeps its committed content.
  for (const auto unfinished : {ReplacedFile::Unfinished::removed, ReplacedFile::Unfinished::kept}) {
    {
      ReplacedFile file(name, unfinished);
      std::ofstream(file.path()) << "half\n";
    }
    EXPECT_EQ(fs::exists(name + ".partial"), unfinished == ReplacedFile::Unfinished::kept);
    EXPECT_EQ(test::read_file(name), "new\n");
  }
}

TEST(replaced_file, a_name_that_is_no_regular_file_is_written_as_it_stands) {
  test::TempDir dir;
  fs::create_directory(dir / "adir");
  // For /dev/null and for a directory, with or without a trailing slash, in_place is true, path is
  // the name itself, and commit has nothing to rename.
  for (const std::string& name : {std::string("/dev/null"), (dir / "adir").string(), (dir / "adir/").string()}) {
    SCOPED_TRACE(name);
    ReplacedFile file(name);
    EXPECT_TRUE(file.in_place());
    EXPECT_EQ(file.path(), name);
    file.commit();  // nothing to rename
  }
}

// Nothing was written to the partial path, so the rename fails. The file_error carries the target
// name in path, and its message holds the partial name and the system's reason.
TEST(replaced_file, a_failed_rename_is_an_error_naming_both_names) {
  test::TempDir dir;
  ReplacedFile file((dir / "never_written.txt").string());
  try {
    file.commit();
    ADD_FAILURE() << "renamed a file that does not exist";
  } catch (const file_error& e) {
    EXPECT_EQ(e.path, (dir / "never_written.txt").string());
    EXPECT_EQ(std::string(e.what()), "cannot be renamed from " + (dir / "never_written.txt.partial").string() +
                                         " - No such file or directory");
  }
}

}  // namespace
}  // namespace vrenk
