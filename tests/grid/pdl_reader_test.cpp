/*
 * Drives inpgrd, the pdl grid reader, through a real file in a temporary directory and checks what
 * it stores in run.pdl_grid, the counts it returns in ixr and iyr, and the exact lines it writes
 * to the console and to debug/vrenk_debug.txt. Each PdlRun writes basin/test.pdl, changes into the
 * directory, opens the debug files and puts the pdl name in fln slot 3, all before read() is
 * called. Two layouts are covered: the keyword header that starts with "#", and a line of fifteen
 * five-column fields from which the counts are worked out. Failing reads write their messages and
 * then throw fatal_stop, and the tests compare those messages line by line.
 */
#include "grid/pdl_reader.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using Lines = std::vector<std::string>;

// The pdl file stands at basin/test.pdl and is named with a backslash, as projects made on
// Windows name it; messages and echoes show the name as written.
constexpr const char* pdl_name = "basin\\test.pdl";

struct PdlRun {
  // The constructor body uses dir and captured, which are declared below it, because members are
  // built before the body runs.
  explicit PdlRun(const std::string& content, const std::string& name = pdl_name) {
    dir.write("basin/test.pdl", content);
    captured.open_debug_files(dir.path());
    // inpgrd takes the pdl name from fln slot 3, as the old-layout console line "fln(3)=" shows;
    // the name may differ from the file written, which lets open_failures point at missing or odd
    // paths.
    captured.run.fln.set(3, name);
  }
  // The last argument comes back in the console as "ng= 2".
  void read() { inpgrd(captured.run, ixr, iyr, 2); }
  Lines console() const { return test::split_lines(captured.console()); }
  Lines debug() {
    // The log is flushed first, so that lines still buffered in the stream are in the file when it
    // is read.
    captured.run.debug_log.flush();
    return test::split_lines(test::read_file(dir / "debug/vrenk_debug.txt"));
  }

  test::TempDir dir;
  // cwd must follow dir in declaration order: it is built from dir.path(), so the working
  // directory moves only once the directory exists, and the relative paths inpgrd opens resolve
  // inside it.
  test::ScopedCwd cwd{dir.path()};
  test::CapturedRun captured;
  // -7 is a value inpgrd never gives, so a test can tell whether a failed read left the counts
  // untouched.
  std::int32_t ixr = -7, iyr = -7;
};

// The end of line is appended after every line, the last included.
std::string join(const Lines& lines, const std::string& eol = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + eol;
  return text;
}

// The comments number the reads of the keyword layout: read 14 takes the end line, and the data
// line after it is never read.
const Lines standard = {
    "#  pdl file",                       // read 1
    ":FileType  pdl  ASCII  EnSim 1.0",  // read 2
    ":Projection  UTM18N",               // read 3
    ":Ellipsoid  GRS80",                 // read 4
    ":Zone  18",                         // read 5
    "#",                                 // read 6
    ":xOrigin  400000.0",                // read 7
    ":yOrigin  4800000.0",               // read 8
    ":GridSize",                         // read 9
    ":xCount  50",                       // read 10
    ":yCount  40",                       // read 11
    ":xDelta  1000.0",                   // read 12
    ":yDelta  500.0",                    // read 13
    ":EndHeader",                        // read 14
    "    1  402500.0  4810000.0  not part of the header",
};

// The standard lines with some replaced (index -> text) and the file cut after `keep` lines.
std::string edited(std::vector<std::pair<std::size_t, std::string>> replace, std::size_t keep = standard.size()) {
  // Indices are 0-based into standard, so index 1 is read 2. Replacement text may hold newlines,
  // which add file lines without shifting the later indices; resize(keep) then cuts the file after
  // `keep` entries.
  Lines lines = standard;
  for (auto& [index, text] : replace) lines[index] = text;
  lines.resize(keep);
  return join(lines);
}

std::string pad(std::string text, std::size_t width) {
  // resize both pads with spaces and cuts longer text, giving the fixed-width columns of the echo.
  text.resize(width, ' ');
  return text;
}

TEST(pdl_reader, new_layout_echo_and_console) {
  PdlRun pdl(join(standard));
  pdl.read();
  // Keyword echoes pad the keyword to 20 columns, then give text values in 10 columns, integers
  // right-aligned in 10, and reals in 12 with three decimals: ":xOrigin" plus 12 spaces plus
  // "400000.000" is 32 characters. The end line is echoed after the "Finished reading header"
  // line.
  const Lines debug = {
      "Opened  basin\\test.pdl",
      "First line pdl file =   #  pdl file",
      " ",
      "Echo data from     basin\\test.pdl",
      " ",
      ":FileType pdl",
      ":Projection         UTM18N    ",
      ":Ellipsoid          GRS80     ",
      ":Zone                       18",
      "#                   ",
      ":xOrigin              400000.000",
      ":yOrigin             4800000.000",
      ":GridSize           ",
      ":xCount                       50",
      ":yCount                       40",
      ":xDelta                 1000.000",
      ":yDelta                  500.000",
      "Finished reading header  basin\\test.pdl",
      ":EndHeader          ",
      "iyr=   40  ixr=   50",
      "finished reading the pdl file header",
      "closed unit 33, file name:   basin\\test.pdl",
      "",
      "-----------------------------------------------",
      "",
  };
  EXPECT_EQ(pdl.debug(), debug);
  const Lines console = {
      "",
      "First line pdl file =   #  pdl file",
      "New format  basin\\test.pdl  pdl file found",
      "Please look in ???_info.txt for error hints",
      "",
      "finished reading the pdl file header",
      "",
      "ng= 2",
      "",
  };
  EXPECT_EQ(pdl.console(), console);
}

TEST(pdl_reader, new_layout_grid_as_read) {
  struct Case {
    const char* name;
    std::string content;
    GridDefinition grid;
  };
  const GridDefinition utm{"UTM18N", "GRS80", 18, 400000.0f, 4800000.0f, 50, 40, 1000.0f, 500.0f};
  auto with = [&](auto change) {
    GridDefinition grid = utm;
    change(grid);
    return grid;
  };
  std::string no_final_newline = join(Lines(standard.begin(), standard.begin() + 14));
  // The first 14 lines are the header alone, so dropping the last character removes only the
  // newline after :EndHeader.
  no_final_newline.pop_back();
  // Values are taken by position, so the keyword words are never compared; a keyword with no value
  // takes its value from the next non-blank line. Reads 6 and 14 take a line without a value, and
  // a blank line satisfies them. Tokens after the value are skipped.
  const Case cases[] = {
      {"standard", join(standard), utm},
      {"CRLF line ends", join(standard, "\r\n"), utm},
      {"header ends without a newline", no_final_newline, utm},
      {"blank lines between keyword lines",
       edited({{1, ":FileType pdl\n\n"}, {3, ":Ellipsoid GRS80\n   \n"}, {7, ":yOrigin 4800000.0\n\n\n"}}), utm},
      {"keyword alone on its line", edited({{4, ":Zone\n18"}, {6, ":xOrigin\n400000.0"}, {10, ":yCount\n\n40"}}), utm},
      {"commas and tabs separate tokens",
       edited({{2, ":Projection,UTM18N"}, {9, ":xCount,50"}, {10, "\t:yCount\t40"}, {11, " :xDelta , 1000.0,"}}), utm},
      {"number forms",
       edited({{6, ":xOrigin 4.0E5"}, {7, ":yOrigin 4800000"}, {11, ":xDelta 1D3"}, {12, ":yDelta +.5e3"}}), utm},
      {"tokens after the value are ignored", edited({{2, ":Projection UTM18N LATLONG"}, {9, ":xCount 50 60 70"}}), utm},
      {"keywords are not examined", edited({{6, "anything 400000.0"}, {8, "#"}, {9, "x 50"}}), utm},
      {"blank line taken by the line reads", edited({{5, ""}, {13, ""}}), utm},
      {"lower-case utm has no zone", edited({{2, ":Projection utm"}}), with([](GridDefinition& g) {
         // With the projection in lower case, the zone stays 0 even though the :Zone line still
         // holds 18.
         g.projection = "utm";
         g.zone = 0;
       })},
      {"LATLONG keyword alone in zone read", edited({{2, ":Projection LATLONG"}, {4, ":Zone"}}),
       with([](GridDefinition& g) {
         g.projection = "LATLONG";
         g.zone = 0;
       })},
      {"long projection keeps 10 characters",
       edited({{2, ":Projection LATLONGABCDE"}, {3, ":Ellipsoid WGS84ELLIPSOID"}}), with([](GridDefinition& g) {
         // Projection and ellipsoid are cut to their first 10 characters, and the cut name gets
         // zone 0.
         g.projection = "LATLONGABC";
         g.ellipsoid = "WGS84ELLIP";
         g.zone = 0;
       })},
      {"counts are not validated", edited({{9, ":xCount 0"}, {10, ":yCount -3"}, {12, ":yDelta 0"}}),
       with([](GridDefinition& g) {
         // Values are stored as read, including zero and negative counts; only the old layout
         // checks its grid (old_layout_bad_grid_header).
         g.xcount = 0;
         g.ycount = -3;
         g.ydelta = 0;
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdlRun pdl(c.content);
    pdl.read();
    const GridDefinition& g = pdl.captured.run.pdl_grid;
    EXPECT_EQ(g.projection, c.grid.projection);
    EXPECT_EQ(g.ellipsoid, c.grid.ellipsoid);
    EXPECT_EQ(g.zone, c.grid.zone);
    EXPECT_EQ(g.xorigin, c.grid.xorigin);
    EXPECT_EQ(g.yorigin, c.grid.yorigin);
    EXPECT_EQ(g.xcount, c.grid.xcount);
    EXPECT_EQ(g.ycount, c.grid.ycount);
    EXPECT_EQ(g.xdelta, c.grid.xdelta);
    EXPECT_EQ(g.ydelta, c.grid.ydelta);
    // The returned counts are the header's xcount and ycount, unchanged.
    EXPECT_EQ(pdl.ixr, c.grid.xcount);
    EXPECT_EQ(pdl.iyr, c.grid.ycount);
  }
}

// CRLF line ends leave no trace in the echoes.
TEST(pdl_reader, crlf_echo_matches_lf) {
  PdlRun lf(join(standard));
  lf.read();
  PdlRun crlf(join(standard, "\r\n"));
  crlf.read();
  // The whole debug log is compared, so any carriage return kept in an echoed token would show
  // here.
  EXPECT_EQ(crlf.debug(), lf.debug());
}

TEST(pdl_reader, echo_columns) {
  struct Case {
    std::size_t line;  // standard line replaced
    std::string text;
    std::size_t debug_line;
    std::string echo;
  };
  const Case cases[] = {
      {1, ":FileType,pdlfiletypeword", 5, ":FileType pdlfiletyp"},
      {2, ":ProjectionIsLongerThan20 UTM18N", 6, ":ProjectionIsLongerTUTM18N    "},
      {4, ":Zone -5", 8, ":Zone                       -5"},
      {5, "# a line longer than twenty characters", 9, "# a line longer than"},
      {6, ":xOrigin -123.4567", 10, ":xOrigin                -123.457"},
      {6, ":xOrigin 1.0E12", 10, ":xOrigin            ************"},
      {9, ":xCount 7", 13, ":xCount                        7"},
      {13, "\t:End", 18, "\t:End               "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PdlRun pdl(edited({{c.line, c.text}}));
    pdl.read();
    const Lines debug = pdl.debug();
    ASSERT_GT(debug.size(), c.debug_line);
    // ASSERT_GT above guards the index, so a log cut short fails the case instead of reading past
    // it.
    EXPECT_EQ(debug[c.debug_line], c.echo);
  }
}

TEST(pdl_reader, new_layout_failures) {
  struct Case {
    const char* name;
    std::string content;
    int number;
    std::string echo;  // the last line of the debug log
  };
  // Without its zone line a LATLONG header is read one line out of step.
  Lines shifted = standard;
  // Without the :Zone line, read 5 takes "#", read 6 takes the :xOrigin line, and every later read
  // falls one line behind, until a number is sought on the :GridSize line and is not found.
  shifted[2] = ":Projection LATLONG";
  shifted.erase(shifted.begin() + 4);
  const std::string no_zone_line = join(shifted);
  // number is the figure in the console's "Problems reading line" message. echo is the last debug
  // line; a value that failed to convert is echoed as 0 in its column, and a read that met the end
  // echoes the previous keyword alone.
  const Case cases[] = {
      {"end after line 1", edited({}, 1), 2, "#  pdl file "},
      {"first value missing", edited({{1, ":FileType"}}, 2), 2, ":FileType "},
      {"end before projection", edited({}, 2), 5, pad(":FileType", 30)},
      {"end before ellipsoid", edited({}, 3), 6, pad(":Projection", 30)},
      {"zone not an integer", edited({{4, ":Zone 18N"}}), 7, pad(":Zone", 29) + "0"},
      {"end before read 6", edited({}, 5), 8, pad(":Zone", 20)},
      {"first origin not a number", edited({{6, ":xOrigin abc"}}), 9, pad(":xOrigin", 20) + "       0.000"},
      {"second origin not a number", edited({{7, ":yOrigin 1.2.3"}}), 9, pad(":yOrigin", 20) + "       0.000"},
      {"missing zone line shifts the reads", no_zone_line, 9, pad(":GridSize", 20) + "       0.000"},
      {"end before read 9", edited({}, 8), 10, pad(":yOrigin", 20)},
      {"column count not an integer", edited({{9, ":xCount 50.5"}}), 11, pad(":xCount", 20) + "           0"},
      {"row count beyond 32 bits", edited({{10, ":yCount 2147483648"}}), 12, pad(":yCount", 20) + "           0"},
      {"x spacing not a number", edited({{11, ":xDelta 1km"}}), 13, pad(":xDelta", 20) + "       0.000"},
      {"y spacing missing at the end", edited({{12, ":yDelta"}}, 13), 14, pad(":yDelta", 20) + "       0.000"},
      {"end before read 14", edited({}, 13), 26, pad(":yDelta", 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdlRun pdl(c.content);
    EXPECT_THROW(pdl.read(), fatal_stop);
    // Every keyword-layout failure prints the same console lines apart from the number, ending
    // with the abort line.
    const Lines console = {
        "",
        "First line pdl file =   #  pdl file",
        "New format  basin\\test.pdl  pdl file found",
        "Please look in ???_info.txt for error hints",
        "",
        "Problems reading line " + std::to_string(c.number) + " in file:  basin\\test.pdl",
        "",
        "Program aborted in inpgrd @ 1356",
    };
    EXPECT_EQ(pdl.console(), console);
    const Lines debug = pdl.debug();
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug.back(), c.echo);
  }
}

TEST(pdl_reader, old_layout_echo_and_console) {
  // One line of five whole-number fields, then text that is never read.
  PdlRun pdl("   10 4000 4500  300  790\nrest of the file\n");
  pdl.read();
  // Field 1 is the step, fields 2 and 3 the y range, and fields 4 and 5 the x range: (790 - 300) /
  // 10 + 1 = 50 columns and (4500 - 4000) / 10 + 1 = 51 rows.
  EXPECT_EQ(pdl.ixr, 50);
  EXPECT_EQ(pdl.iyr, 51);
  // The first debug echo shows all fifteen fields, the unread ones as 0, and the next line shows
  // only the fields used.
  const Lines debug = {
      "Opened  basin\\test.pdl",
      "First line pdl file =      10 4000 4500  300",
      "Old format found",
      "",
      "   10 4000 4500  300  790    0    0    0    0    0    0    0    0  0.0  0.0",
      "   10 4000 4500  300  790",
      "iyr=   51  ixr=   50",
      "finished reading the pdl file header",
      "closed unit 33, file name:   basin\\test.pdl",
      "",
      "-----------------------------------------------",
      "",
  };
  EXPECT_EQ(pdl.debug(), debug);
  const Lines console = {
      "",
      "First line pdl file =      10 4000 4500  300",
      "New format  basin\\test.pdl  pdl file NOT found",
      "Please look in ???_info.txt for error hints",
      "",
      "fln(3)=  basin\\test.pdl",
      "iostat=  0",
      "",
      "finished reading the pdl file header",
      "",
      "ng= 2",
      "",
  };
  EXPECT_EQ(pdl.console(), console);
  // The old layout leaves the grid record as it was.
  const GridDefinition& g = pdl.captured.run.pdl_grid;
  // No pdl_grid field is written by the old layout, so each stays at its initial zero or empty
  // value.
  EXPECT_TRUE(g.projection.empty() && g.ellipsoid.empty());
  EXPECT_EQ(g.zone, 0);
  EXPECT_EQ(g.xcount, 0);
  EXPECT_EQ(g.ycount, 0);
  EXPECT_EQ(g.xorigin, 0.0f);
  EXPECT_EQ(g.xdelta, 0.0f);
}

TEST(pdl_reader, old_layout_counts) {
  struct Case {
    const char* name;
    std::string line;
    std::int32_t ixr, iyr;
    std::string fields;  // the debug line of the fields used
  };
  const std::string blank5x4(20, ' ');
  // Counts drop the fraction before adding 1: with step 7, 50 / 7 gives 7 and then 8 columns, and
  // 100 / 7 gives 14 and then 15 rows. Blanks inside a field are skipped ("1 0" reads as 10), and
  // a short line counts as blank-filled. With field 1 at 0 or below, fields 6 to 13 give degree
  // and minute bounds, field 14 the y spacing and field 15 the x spacing: 43°30' to 45°0' over
  // 10.0 gives 90 / 10 + 1 = 10 rows, and 79°0' to 81°30' over 15.0 gives 150 / 15 + 1 = 11
  // columns.
  const Case cases[] = {
      {"whole units", "   10 4000 4500  300  790", 50, 51, "   10 4000 4500  300  790"},
      {"whole units truncate", "    7    0  100    0   50", 8, 15, "    7    0  100    0   50"},
      {"blanks inside fields, short line", "1 0  4000 4500  300  790", 50, 51, "   10 4000 4500  300  790"},
      {"CRLF", "   10 4000 4500  300  790\r", 50, 51, "   10 4000 4500  300  790"},
      {"degrees and minutes", "    0    0    0    0    0   43   30   45    0   79    0   81   30  100 15.0", 11, 10,
       "   43   30   45    0   79    0   81   30    10.0    15.0"},
      {"negative step selects degrees", "   -5 4000 4500  300  790   43   30   45    0   79    0   81   30  100 15.0",
       11, 10, "   43   30   45    0   79    0   81   30    10.0    15.0"},
      {"equal minimum and maximum", "    0" + blank5x4 + "   45    0   45    0   80    0   80    0  100  150", 1, 1,
       "   45    0   45    0   80    0   80    0    10.0    15.0"},
      {"spacing not dividing the extent", blank5x4 + "     " + "   43    0   43   25   80    0   80   25   60  7.5", 4,
       5, "   43    0   43   25   80    0   80   25     6.0     7.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdlRun pdl(c.line + "\n");
    pdl.read();
    EXPECT_EQ(pdl.ixr, c.ixr);
    EXPECT_EQ(pdl.iyr, c.iyr);
    const Lines debug = pdl.debug();
    ASSERT_GT(debug.size(), 5u);
    EXPECT_EQ(debug[5], c.fields);
  }
}

// Field 14 in its five columns: the last digit is tenths unless a point is written.
TEST(pdl_reader, old_layout_real_fields) {
  struct Case {
    const char* field;
    const char* shown;  // 8 columns, 1 decimal
  };
  // A field with no point has its last digit read as tenths, "  125" giving 12.5; a written point
  // overrides that, and the rule also applies to the mantissa of an exponent, "  1E2" giving 10.0.
  const Case cases[] = {
      {"  125", "    12.5"}, {" 12.5", "    12.5"}, {"1 2 5", "    12.5"}, {"   -5", "    -0.5"}, {"  1E2", "    10.0"},
      {" 1.E1", "    10.0"}, {"   .5", "     0.5"}, {"    5", "     0.5"}, {"1.5D1", "    15.0"}, {"+1234", "   123.4"},
  };
  // Thirteen five-column fields, so each case's field lands in columns 66 to 70, which is field
  // 14.
  const std::string head = "    0    0    0    0    0   43   30   45    0   79    0   81   30";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    PdlRun pdl(head + c.field + " 15.0\n");
    pdl.read();
    const Lines debug = pdl.debug();
    ASSERT_GT(debug.size(), 5u);
    EXPECT_EQ(debug[5], "   43   30   45    0   79    0   81   30" + std::string(c.shown) + "    15.0");
  }
}

TEST(pdl_reader, old_layout_failures) {
  struct Case {
    const char* name;
    std::string content;
    std::string first_line;  // as the console shows it
    int iostat;
    std::string echo;  // the fifteen fields as far as they were read
  };
  const std::string zeros = "    0    0    0    0    0    0    0    0    0    0    0    0    0  0.0  0.0";
  // iostat is the number of the field that failed to read (3, 14, 15), -1 for an empty file, and 1
  // when the first line starts with a blank before "#". The echo shows the fields read before the
  // fault, with the rest still 0.
  const Case cases[] = {
      {"empty file", "", "First line pdl file =   ", -1, zeros},
      {"letter in field 3", "   10 4000 4x00  300  790\n", "First line pdl file =      10 4000 4x00  300", 3,
       "   10 4000    0    0    0    0    0    0    0    0    0    0    0  0.0  0.0"},
      {"blank before #", " # pdl file\n:Projection UTM\n", "First line pdl file =    # pdl file", 1, zeros},
      {"two points in field 14", "    0    0    0    0    0   43   30   45    0   79    0   81   30 1.2.315.0\n",
       "First line pdl file =       0    0    0    0", 14,
       "    0    0    0    0    0   43   30   45    0   79    0   81   30  0.0  0.0"},
      {"NaN in field 15", "    0    0    0    0    0   43   30   45    0   79    0   81   30  100  NaN\n",
       "First line pdl file =       0    0    0    0", 15,
       "    0    0    0    0    0   43   30   45    0   79    0   81   30 10.0  0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdlRun pdl(c.content);
    EXPECT_THROW(pdl.read(), fatal_stop);
    // Old-layout failures print the iostat block and the abort line "inpgrd @ 235" instead of the
    // keyword layout's message.
    const Lines console = {
        "",
        c.first_line,
        "New format  basin\\test.pdl  pdl file NOT found",
        "Please look in ???_info.txt for error hints",
        "",
        "fln(3)=  basin\\test.pdl",
        "iostat=  " + std::to_string(c.iostat),
        "",
        " Problem reading  basin\\test.pdl",
        " The above line = values found",
        "Program aborted in inpgrd @ 235",
    };
    EXPECT_EQ(pdl.console(), console);
    const Lines debug = pdl.debug();
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug.back(), c.echo);
  }
}

// A grid that cannot be counted stops the run instead of dividing by zero or giving a
// negative or overflowing count.
TEST(pdl_reader, old_layout_bad_grid_header) {
  struct Case {
    std::string line;
    std::string error;
  };
  const std::string dm = "    0    0    0    0    0";
  // The cases cover a zero x or y spacing, a maximum below its minimum in both layouts, and an x
  // range from -9999° to 99999° over a spacing of .0001, whose count does not fit 32 bits.
  const Case cases[] = {
      {dm + "   43   30   45    0   79    0   81   30  100    0", "x spacing (field 15) is 0"},
      {dm + "   43   30   45    0   79    0   81   30      15.0", "y spacing (field 14) is 0"},
      {dm + "   43   30   45    0   81   30   79    0  100 15.0", "x maximum below x minimum"},
      {dm + "   45    0   43   30   79    0   81   30  100 15.0", "y maximum below y minimum"},
      {"   10 4000 4500  790  300", "x maximum below x minimum"},
      {"   10 4500 4000  300  790", "y maximum below y minimum"},
      {dm + "   43   30   45    0-9999    099999    0  100.0001", "x spacing (field 15) gives a count out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PdlRun pdl(c.line + "\n");
    EXPECT_THROW(pdl.read(), fatal_stop);
    const Lines console = pdl.console();
    ASSERT_GE(console.size(), 2u);
    // Only the last two console lines carry the grid error and are compared.
    const Lines tail(console.end() - 2, console.end());
    const Lines expected = {"ERROR in pdl file basin\\test.pdl: " + c.error,
                            "Program aborted in inpgrd: bad grid header"};
    EXPECT_EQ(tail, expected);
    // The counts keep their -7 start, so the error is raised before either is written.
    EXPECT_EQ(pdl.ixr, -7);
    EXPECT_EQ(pdl.iyr, -7);
  }
}

TEST(pdl_reader, open_failures) {
  struct Case {
    std::string name;
    Lines console;
  };
  // Backslashes in the name map to directories: "basin" is a directory (EISDIR), and
  // "basin\\test.pdl\\inside" goes through a plain file (ENOTDIR). The empty name is reported as
  // not found. Each message gives the errno.
  const Case cases[] = {
      {"basin\\missing.pdl",
       {" file  basin\\missing.pdl  not found   ios= " + std::to_string(ENOENT),
        "It looks like there was no kvdm.pdl file", "If you have already run kvd.exe, you need to rename",
        "new.pdl to kvdm.pdl (where kvdm = your basin nime)", "program aborted in inpgrd @40"}},
      {"",
       {" file    not found   ios= " + std::to_string(ENOENT), "It looks like there was no kvdm.pdl file",
        "If you have already run kvd.exe, you need to rename", "new.pdl to kvdm.pdl (where kvdm = your basin nime)",
        "program aborted in inpgrd @40"}},
      {"basin",
       {" problems opening pdl file ", "basin", " ios= " + std::to_string(EISDIR), " filename = basin",
        "program aborted in inpgrd @ 44"}},
      {"basin\\test.pdl\\inside",
       {" problems opening pdl file ", "basin\\test.pdl\\inside", " ios= " + std::to_string(ENOTDIR),
        " filename = basin\\test.pdl\\inside", "program aborted in inpgrd @ 44"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdlRun pdl(join(standard), c.name);
    EXPECT_THROW(pdl.read(), fatal_stop);
    EXPECT_EQ(pdl.console(), c.console);
    // The open fails before anything reaches the debug log.
    EXPECT_TRUE(pdl.debug().empty());
  }
}

// The file is closed after the header: a second reader gets it from its start.
TEST(pdl_reader, file_can_be_read_again) {
  PdlRun pdl(join(standard));
  pdl.read();
  // Both counts are cleared, so only the second read can set them back to 50 and 40.
  pdl.ixr = pdl.iyr = 0;
  pdl.read();
  EXPECT_EQ(pdl.ixr, 50);
  EXPECT_EQ(pdl.iyr, 40);
}

}  // namespace
}  // namespace vrenk
