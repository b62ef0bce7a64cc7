// The pdl header reader on its own: the grid it gives, and each fault with the file's own
// line number, the offending text and the words a tool shows.
#include "grid/pdl_header.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.hpp"

namespace vrenk {
namespace {

// The header as vrenk_genproject writes it: line 9 is the line before :xCount.
const std::string header_lines[] = {
    "#        point data locations", ":FileType pdl", ":Projection LatLong", ":Ellipsoid WGS84", ":Zone", "#",
    ":xOrigin -82.000000", ":yOrigin 42.000000", "#", ":xCount 24", ":yCount 20", ":xDelta 0.100000",
    ":yDelta 0.100000", ":endHeader"};

// The header with lines replaced (line number from 1 -> text, which may hold several
// lines), cut after `keep` lines, with `eol`.
std::string header(const std::vector<std::pair<int, std::string>>& replace = {}, std::size_t keep = 14,
                   const std::string& eol = "\n") {
  // Builds the file from the first `keep` lines of header_lines; 14 gives the whole header, and
  // smaller values cut it short for the ends_early cases.
  std::string content;
  for (std::size_t i = 0; i < keep; ++i) {
    std::string text = header_lines[i];
    for (const auto& [number, replacement] : replace)
      if (static_cast<std::size_t>(number) == i + 1) text = replacement;
    // The end of line follows every line, the last included, so the CRLF cases carry "\r\n"
    // throughout.
    content += text + eol;
  }
  return content;
}

// Keeps the header as far as read_pdl_header filled it, together with the error, so a test can
// check both after a failed read.
struct ReadOutcome {
  PdlHeader header;
  std::optional<pdl_error> error;
};

// Each call writes to its own temporary directory, so no case sees another case's file.
ReadOutcome read(const std::string& content) {
  test::TempDir dir;
  const std::string path = dir.write("basin/grid.pdl", content).string();
  ReadOutcome outcome;
  try {
    // The first argument is the name that messages show and the second is the real path; they
    // differ here, so the expected messages prove that the shown name is the one given.
    read_pdl_header("basin\\grid.pdl", path, outcome.header);
  } catch (const pdl_error& e) {
    // The error is copied out of the handler so the checks can run after the catch ends.
    outcome.error = e;
  }
  return outcome;
}

TEST(pdl_header, the_grid_of_the_keyword_layout) {
  for (const char* eol : {"\n", "\r\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CRLF" : "LF");
    // A data line after the header checks that reading stops once the header is done.
    const ReadOutcome outcome = read(header({}, 14, eol) + "    1  not part of the header\n");
    ASSERT_FALSE(outcome.error) << outcome.error->what();
    const PdlHeader& h = outcome.header;
    EXPECT_EQ(h.layout, PdlHeader::Layout::keyword);
    EXPECT_EQ(h.first_line, "#        point data");
    // The :Zone line holds no value and the zone comes out 0.
    const GridDefinition expected{"LatLong", "WGS84", 0, -82.0f, 42.0f, 24, 20, 0.1f, 0.1f};
    EXPECT_EQ(h.grid, expected);
    EXPECT_EQ(h.columns, 24);
    EXPECT_EQ(h.rows, 20);
    EXPECT_EQ(h.taken.size(), 13u);  // reads 2 to 14
    EXPECT_EQ(h.lines, 14);          // the rest of the file is not read
  }
}

TEST(pdl_header, faults_name_the_file_the_line_and_the_text) {
  struct Case {
    const char* name;
    std::string content;
    pdl_error::kind kind;
    std::int64_t line;
    int message_number;  // the number vrenk's message gives the read (keyword layout)
    std::string what;
  };
  using kind = pdl_error::kind;
  const Case cases[] = {
      {"count not a whole number", header({{10, ":xCount abc"}}), kind::bad_value, 10, 11,
       "basin\\grid.pdl, line 10: ':xCount' has 'abc', not a whole number"},
      {"CRLF", header({{10, ":xCount abc"}}, 14, "\r\n"), kind::bad_value, 10, 11,
       "basin\\grid.pdl, line 10: ':xCount' has 'abc', not a whole number"},
      {"blank lines are counted", header({{2, "\n\n:FileType pdl"}, {10, ":xCount\n\nabc"}}), kind::bad_value, 14, 11,
       "basin\\grid.pdl, line 14: ':xCount' has 'abc', not a whole number"},
      {"value on the next line", header({{8, ":yOrigin\n 4x2"}}), kind::bad_value, 9, 9,
       "basin\\grid.pdl, line 9: ':yOrigin' has '4x2', not a number"},
      {"real not a number", header({{12, ":xDelta 1km"}}), kind::bad_value, 12, 13,
       "basin\\grid.pdl, line 12: ':xDelta' has '1km', not a number"},
      {"UTM zone not a whole number", header({{3, ":Projection UTM"}, {5, ":Zone 18N"}}), kind::bad_value, 5, 7,
       "basin\\grid.pdl, line 5: ':Zone' has '18N', not a whole number"},
      {"end before the value", header({{13, ":yDelta"}}, 13), kind::ends_early, 13, 14,
       "basin\\grid.pdl, line 13: the file ends before the value of ':yDelta'"},
      {"end before a line read", header({}, 5), kind::ends_early, 5, 8,
       "basin\\grid.pdl, line 5: the file ends before the line after ':Zone'"},
      {"end before the last line", header({}, 13), kind::ends_early, 13, 26,
       "basin\\grid.pdl, line 13: the file ends before ':endHeader'"},
      {"end before a keyword", header({}, 9), kind::ends_early, 9, 11,
       "basin\\grid.pdl, line 9: the file ends before ':xCount' and its value"},
      {"old layout: a field not a number", "   10 4000 4x00  300  790\n", kind::bad_line, 1, 0,
       "basin\\grid.pdl, line 1: field 3 (columns 11-15) has '4x00', not a whole number"},
      {"old layout: a spacing not a number",
       "    0    0    0    0    0   43   30   45    0   79    0   81   30  100  NaN\n", kind::bad_line, 1, 0,
       "basin\\grid.pdl, line 1: field 15 (columns 71-75) has 'NaN', not a number"},
      {"old layout: empty file", "", kind::bad_line, 0, 0, "basin\\grid.pdl: the file is empty: expected a pdl header"},
      {"old layout: no grid", "    0    0    0    0    0   43   30   45    0   79    0   81   30  100    0\n",
       kind::bad_grid, 1, 0, "basin\\grid.pdl, line 1: x spacing (field 15) is 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadOutcome outcome = read(c.content);
    // ASSERT ends the case when no error came, before *outcome.error is read.
    ASSERT_TRUE(outcome.error);
    const pdl_error& e = *outcome.error;
    EXPECT_EQ(e.code(), c.kind);
    EXPECT_EQ(e.file(), "basin\\grid.pdl");
    EXPECT_EQ(e.line(), c.line);
    EXPECT_EQ(e.fields().message_number, c.message_number);
    EXPECT_EQ(std::string(e.what()), c.what);
  }
}

TEST(pdl_header, a_file_that_cannot_be_opened) {
  test::TempDir dir;
  PdlHeader header;
  try {
    read_pdl_header("basin\\none.pdl", (dir / "basin/none.pdl").string(), header);
    ADD_FAILURE() << "no error";
  } catch (const pdl_error& e) {
    // A missing file is kept apart from one that exists but cannot be opened, and each carries its
    // errno in error_code.
    EXPECT_EQ(e.code(), pdl_error::kind::not_found);
    EXPECT_EQ(e.fields().error_code, ENOENT);
    EXPECT_EQ(std::string(e.what()), "basin\\none.pdl: not found");
  }
  // After a failed open, the header records that nothing was opened.
  EXPECT_FALSE(header.opened);
  try {
    // A directory exists, so opening it gives cannot_open with EISDIR rather than not_found.
    read_pdl_header("basin", dir.path().string(), header);
    ADD_FAILURE() << "no error";
  } catch (const pdl_error& e) {
    EXPECT_EQ(e.code(), pdl_error::kind::cannot_open);
    EXPECT_EQ(e.fields().error_code, EISDIR);
  }
}

}  // namespace
}  // namespace vrenk
