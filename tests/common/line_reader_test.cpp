/*
 * Tests LineReader, which yields a file's lines as string views without their line ends, can seek
 * back to a line and can skip to keyword lines. It also tests OutputFile, which writes through a
 * buffer and reports failures as file_error. all_lines opens a file and gathers every line.
 * dir.write gives the path of the file it writes.
 */
#include "common/line_reader.hpp"

#include <gtest/gtest.h>

#include "common/fatal.hpp"
#include "common/output_file.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

std::vector<std::string> all_lines(const std::filesystem::path& path) {
  LineReader reader;
  int error_code = 0;
  EXPECT_TRUE(reader.open(path.string(), error_code));
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  return lines;
}

TEST(line_reader, line_ends_crlf_and_missing_final_newline) {
  test::TempDir dir;
  const std::vector<std::string> expected = {"a", "", "b c", "last"};
  // CRLF ends and a missing final newline give the same lines as plain LF. An empty line in the
  // middle is kept, and an empty file gives no line.
  EXPECT_EQ(all_lines(dir.write("lf", "a\n\nb c\nlast\n")), expected);
  EXPECT_EQ(all_lines(dir.write("crlf", "a\r\n\r\nb c\r\nlast\r\n")), expected);
  EXPECT_EQ(all_lines(dir.write("nofinal", "a\n\nb c\nlast")), expected);
  EXPECT_TRUE(all_lines(dir.write("empty", "")).empty());
}

TEST(line_reader, lines_longer_than_a_block_are_whole) {
  test::TempDir dir;
  // 3 * block_size + 17 characters cross three block boundaries, so the reader must join parts of
  // four blocks into one line.
  const std::string longline(3 * LineReader::block_size + 17, 'x');
  const auto lines = all_lines(dir.write("long", "first\n" + longline + "\nlast"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], longline);
  EXPECT_EQ(lines[2], "last");
}

TEST(line_reader, seek_returns_to_a_line_offset) {
  test::TempDir dir;
  LineReader reader;
  int error_code = 0;
  ASSERT_TRUE(reader.open(dir.write("f", "one\ntwo\nthree\n").string(), error_code));
  std::string_view line;
  reader.next(line);
  reader.next(line);
  // line_offset is the byte offset where the last returned line starts. "one\n" is 4 bytes, so
  // "two" starts at 4, and seeking there makes the next call return it again.
  const auto at_two = reader.line_offset();
  EXPECT_EQ(at_two, 4u);
  reader.next(line);
  reader.seek(at_two);
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "two");
  reader.seek(0);
  ASSERT_TRUE(reader.next(line));
  EXPECT_EQ(line, "one");
}

TEST(line_reader, next_colon_line_finds_keyword_lines_only) {
  test::TempDir dir;
  std::string text = "header\n";
  // 100000 number lines come before the first keyword line, so the search runs over many blocks.
  for (int i = 0; i < 100000; ++i) text += " 1.00 2.00 3.00\n";
  text += "  \t:Frame 2\n x:y\n:EndFrame";
  LineReader reader;
  int error_code = 0;
  ASSERT_TRUE(reader.open(dir.write("f", text).string(), error_code));
  std::string_view line;
  // A keyword line has a colon as its first non-blank character. Leading blanks and tabs stay in
  // the view, " x:y" is skipped, and the final line without a newline is still found.
  ASSERT_TRUE(reader.next_colon_line(line));
  EXPECT_EQ(line, "  \t:Frame 2");
  ASSERT_TRUE(reader.next_colon_line(line));
  EXPECT_EQ(line, ":EndFrame");
  EXPECT_FALSE(reader.next_colon_line(line));
}

TEST(line_reader, missing_file_and_directory) {
  test::TempDir dir;
  LineReader reader;
  int error_code = 0;
  EXPECT_FALSE(reader.open((dir / "nope").string(), error_code));
  EXPECT_NE(error_code, 0);
  // Opening a directory succeeds; the failure comes only at the first read, as a file_error.
  ASSERT_TRUE(reader.open(dir.path().string(), error_code));  // a directory opens, but cannot be read
  std::string_view line;
  EXPECT_THROW(reader.next(line), file_error);
}

TEST(output_file, writes_through_its_buffer_and_reports_failures) {
  test::TempDir dir;
  OutputFile file;
  int error_code = 0;
  ASSERT_TRUE(file.open((dir / "out.txt").string(), error_code));
  file.line("one");
  // buffer_size + 5 bytes are more than the buffer holds, so the output must keep the order of the
  // short line, the big text and the newline.
  const std::string big(OutputFile::buffer_size + 5, 'y');
  file.write(big);
  file.put('\n');
  file.close();
  EXPECT_EQ(test::read_file(dir / "out.txt"), "one\n" + big + "\n");
  // Opening fails inside a missing directory and on a path that is a directory.
  EXPECT_FALSE(file.open((dir / "missing/out.txt").string(), error_code));
  EXPECT_FALSE(file.open(dir.path().string(), error_code));
  OutputFile full;
  // /dev/full accepts the open but fails every write, so the buffered line fails only at flush,
  // which throws file_error.
  ASSERT_TRUE(full.open("/dev/full", error_code));
  full.line("lost");
  EXPECT_THROW(full.flush(), file_error);
}

}  // namespace
}  // namespace vrenk
