/*
 * Checks the r2c header-keyword parser and the frame-line and time-stamp parsers one line at a
 * time, without opening a file. Each test builds a table of cases and runs each through apply,
 * parse_time_stamp or parse_frame_line, then compares the fields set, the return value and the
 * lines written. Said collects the parser's console lines and warnings in one vector, so a test
 * can require that nothing was printed. error_lines catches the r2c_error a bad value throws,
 * checks its kind, token and line number, and hands back its message lines for comparison.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/keyword_line.hpp"
#include "r2c/frame_line.hpp"
#include "r2c/r2c_error.hpp"
#include "r2c/r2c_header_parser.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

// What the parser says: its own message lines and its warnings, in order.
struct Said {
  std::vector<std::string> said;
  // Warnings go into the same vector as the parser's message lines, so lines() shows both in the
  // order they were written.
  R2cWarning warning = [this](std::string_view line) { said.emplace_back(line); };
  const std::vector<std::string>& lines() const { return said; }
};

// Feeds one header line through the same preparation as the reader.
bool apply(std::string line, R2cHeader& header, Said& said) {
  KeywordLine keyword_line;
  // Every test line must split into a keyword line; a failure is recorded with the line, but the
  // parse still goes on.
  EXPECT_TRUE(parse_keyword_line(line, keyword_line)) << line;
  return parse_header_keyword(keyword_line, header, LineSource{"h.r2c", line, 7}, said.said, said.warning);
}

// The lines of the error that `call` throws, after checking what it names.
template <typename Call>
std::vector<std::string> error_lines(Call call, const std::string& token, std::int64_t line_number) {
  // Only r2c_error is caught here; any other exception leaves the test.
  try {
    call();
  } catch (const r2c_error& e) {
    EXPECT_EQ(e.code(), r2c_error::kind::bad_value);
    EXPECT_EQ(e.text(), token);
    EXPECT_EQ(e.line_number(), line_number);
    return e.lines();
  }
  // With nothing thrown, the failure is recorded, and the empty result makes the caller's
  // comparison fail as well.
  ADD_FAILURE() << "no r2c_error";
  return {};
}

TEST(r2c_header_parser, keywords_set_their_fields) {
  using Field = std::function<std::string(const R2cHeader&)>;
  // Each Field turns the field it checks into a string, so one table holds integer, real and text
  // fields; std::to_string prints a float with six decimals, hence 45.500000.
  const Field xcount = [](const R2cHeader& h) { return std::to_string(h.xcount); };
  const Field name = [](const R2cHeader& h) { return h.name; };
  struct Case {
    std::string line;
    Field field;
    std::string expected;
  };
  // Text values are cut at the first blank, comma or slash, and a quote does not join words, so
  // the quoted name keeps only Hourly. Lengths are capped: 70 letters of name come back as 64, and
  // 20 digits of version as 16. The D in 1.5D-1 is read as an exponent, giving 0.15.
  const Case cases[] = {
      {":xCount 100", xcount, "100"},
      {":XCOUNT 100", xcount, "100"},
      {" \t :XCount\t 7", xcount, "7"},   // indented with blanks and a tab
      {":xcount2 5", xcount, "0"},        // matches only as a whole word
      {":xcount 2004,", xcount, "2004"},  // a comma ends a free-format number
      {":ycount -3", [](const R2cHeader& h) { return std::to_string(h.ycount); }, "-3"},
      {":zone 17", [](const R2cHeader& h) { return std::to_string(h.zone); }, "17"},
      {":yOrigin 45.5", [](const R2cHeader& h) { return std::to_string(h.yorigin); }, "45.500000"},
      {":xdelta 1.5D-1", [](const R2cHeader& h) { return std::to_string(h.xdelta); }, "0.150000"},
      {":UnitConversion 2.5 mm", [](const R2cHeader& h) { return std::to_string(h.unitconversion); }, "2.500000"},
      {":angle .5", [](const R2cHeader& h) { return std::to_string(h.angle); }, "0.500000"},
      {":FileType r2c Ascii EnSim 1.0",
       [](const R2cHeader& h) { return h.filetype + "/" + std::to_string(h.fileformat); }, "r2c/0"},
      {":filetype r2c BINARY", [](const R2cHeader& h) { return std::to_string(h.fileformat); }, "1"},
      {":Name \"Hourly precipitation\" rest", name, "Hourly"},
      {":Name rain,snow", name, "rain"},
      {":Name a/b", name, "a"},
      {":Name " + std::string(70, 'n'), name, std::string(64, 'n')},
      {":Projection LatLong", [](const R2cHeader& h) { return h.projection; }, "LatLong"},
      {":Ellipsoid GRS80", [](const R2cHeader& h) { return h.ellipsoid; }, "GRS80"},
      {":Version 2.1.23", [](const R2cHeader& h) { return h.version; }, "2.1.23"},
      {":Version 12345678901234567890", [](const R2cHeader& h) { return h.version; }, "1234567890123456"},
      {":CreationDate 2018-01-05  12:00", [](const R2cHeader& h) { return h.creationdate; }, "2018-01-05"},
      {":Application HYVORAND", [](const R2cHeader& h) { return h.application; }, "HYVORAND"},
      {":WrittenBy vrenk", [](const R2cHeader& h) { return h.writtenby; }, "vrenk"},
      {":DataType 2D", [](const R2cHeader& h) { return h.datatype; }, "2D"},
      {":SurveyDate 2018/01/05", [](const R2cHeader& h) { return h.surveydate; }, "2018"},
      {":SurveyTime 12:00", [](const R2cHeader& h) { return h.surveytime; }, "12:00"},
      {":AttributeName 1 precipitation",
       [](const R2cHeader& h) {
         // One :AttributeName line raises attribute_count to 1 and stores number 1 as the first
         // entry.
         return std::to_string(h.attribute_count) + " " + std::to_string(h.attributes.at(0).number) + " " +
                h.attributes.at(0).name;
       },
       "1 1 precipitation"},
      {":AttributeName +3 \"Class two\"",
       [](const R2cHeader& h) { return std::to_string(h.attributes.at(0).number) + " " + h.attributes.at(0).name; },
       "3 Class"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Said console;
    R2cHeader header;
    EXPECT_TRUE(apply(c.line, header, console));
    EXPECT_EQ(c.field(header), c.expected);
    // Each case must succeed and print nothing; a line that sets a field is never reported.
    EXPECT_TRUE(console.lines().empty());
  }
}

TEST(r2c_header_parser, unknown_keywords_are_ignored_silently) {
  // Besides the unknown keywords, :endHeader and :Frame lines also return true here and leave
  // every checked field at its default.
  for (const std::string line : {":SourceFile data\\hourly.r2c", ":Weight used 0", ":endHeader", ":Frame 1 1"}) {
    SCOPED_TRACE(line);
    Said console;
    R2cHeader header;
    EXPECT_TRUE(apply(line, header, console));
    EXPECT_TRUE(console.lines().empty());
    const R2cHeader fresh;
    EXPECT_EQ(header.name, fresh.name);
    EXPECT_EQ(header.filetype, fresh.filetype);
    // A fresh header starts with projection Cartesian, unit conversion 1 and no attributes.
    EXPECT_EQ(header.projection, "Cartesian");
    EXPECT_EQ(header.unitconversion, 1.0f);
    EXPECT_EQ(header.attribute_count, 0);
  }
}

TEST(r2c_header_parser, parse_errors_write_their_lines) {
  struct Case {
    std::string line;
    std::vector<std::string> console;
  };
  // The file type word is matched with its case, so R2C fails with two lines. The format word text
  // is refused with one line. A keyword with no value makes apply return false without printing
  // anything.
  const Case cases[] = {
      {":FileType R2C ASCII", {"ERROR in file: ", "Expected: r2c Found:  R2C"}},
      {":FileType r2c text", {" Stopped: invalid file format"}},
      {":FileType r2c", {}},
      {":FileType", {}},
      {":AttributeName precipitation", {"Read 'precipitation' but expected a number"}},
      {":AttributeName 1", {}},
      {":xcount", {}},
      {":xdelta", {}},
      {":name", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Said console;
    R2cHeader header;
    // Each case must return false, and its console lines must match exactly, including the empty
    // lists.
    EXPECT_FALSE(apply(c.line, header, console));
    EXPECT_EQ(console.lines(), c.console);
  }
}

TEST(r2c_header_parser, values_that_are_not_numbers_are_errors_naming_line_and_token) {
  struct Case {
    std::string line;
    std::string token;
    std::string expected;
  };
  // An 11-digit count is refused as an integer although it is all digits, so the range is checked
  // as well as the form. The kind of number named in the message follows the keyword.
  const Case cases[] = {
      {":xcount 10.5", "10.5", "an integer"},
      {":ycount many", "many", "an integer"},
      {":zone 99999999999", "99999999999", "an integer"},
      {":xdelta abc", "abc", "a real number"},
      {":yorigin 1.2.3", "1.2.3", "a real number"},
      {":AttributeName 1.5 rain", "1.5", "an integer"},
      {":AttributeName . rain", ".", "an integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Said console;
    R2cHeader header;
    // Four lines: the token, the whole input line, the source file name and the abort line.
    const std::vector<std::string> expected = {"ERROR: '" + c.token + "' is not " + c.expected, "   in line: " + c.line,
                                               "FILE=h.r2c", "Program aborted: bad value in input file"};
    EXPECT_EQ(error_lines([&] { apply(c.line, header, console); }, c.token, 7), expected);
    // A bad value is thrown, not printed, so the console stays empty.
    EXPECT_TRUE(console.lines().empty());
  }
}

TEST(r2c_header_parser, attribute_list_keeps_1000_entries_and_warns_once) {
  Said console;
  R2cHeader header;
  // Each of the 1003 lines returns true, even past the limit.
  for (int k = 1; k <= 1003; ++k) ASSERT_TRUE(apply(":AttributeName " + std::to_string(k) + " Class", header, console));
  EXPECT_EQ(header.attribute_count, 1000);
  ASSERT_EQ(header.attributes.size(), 1000u);
  // Entries 1 to 1000 are kept in order and 1001 to 1003 are dropped, so the last kept number is
  // 1000 and three are counted as dropped.
  EXPECT_EQ(header.attributes.back().number, 1000);
  EXPECT_EQ(header.attributes_dropped, 3);
  const std::vector<std::string> expected = {
      "WARNING: more than 1000 :AttributeName lines in h.r2c; the extra ones are ignored"};
  // There is one warning for the three extra lines, not one per line.
  EXPECT_EQ(console.lines(), expected);
}

TEST(time_stamp, stamps_give_date_and_hour) {
  struct Case {
    std::string stamp;
    bool ok;
    int year, month, day, hour;  // expected; the record holds 1999/9/9 9 before
  };
  const Case cases[] = {
      {"2018/01/05 03:00:00.000", true, 2018, 1, 5, 3},
      {"2018/1/5  3:00:00.000", true, 2018, 1, 5, 3},
      {"2018/1/5 3:00", true, 2018, 1, 5, 3},
      {"2018/1/5\t3:00", true, 2018, 1, 5, 3},
      {" 2018 / 1 / 5 \t 24:00:00", true, 2018, 1, 5, 24},
      {"2018/12/31 13:", true, 2018, 12, 31, 13},
      {"13:00", true, 1999, 9, 9, 13},    // a time only keeps the date
      {"2018/1/5", false, 0, 0, 0, 0},    // no time
      {"2018/1/5 3", false, 0, 0, 0, 0},  // hour without ':'
      {"2018/1", false, 0, 0, 0, 0},      // no second '/'
      {"2018/1/5   ", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    FrameHeader frame;
    // The record is filled with 1999/9/9 hour 9 first, so a case can show which fields the parse
    // writes and which it leaves alone.
    frame.year = 1999;
    frame.month = frame.day = frame.hour = 9;
    const bool ok = parse_time_stamp(c.stamp, frame, LineSource{"f.r2c", "line"});
    EXPECT_EQ(ok, c.ok);
    // A refused stamp's record is not checked.
    if (!c.ok) continue;
    EXPECT_EQ(frame.year, c.year);
    EXPECT_EQ(frame.month, c.month);
    EXPECT_EQ(frame.day, c.day);
    EXPECT_EQ(frame.hour, c.hour);
    EXPECT_EQ(frame.minute + frame.second + frame.fraction, 0);  // split off, not used
  }
}

TEST(time_stamp, frame_lines) {
  struct Case {
    std::string value;
    bool ok;
    int frame_number, step_number, year, hour;
  };
  // Frame number comes first, then step number, then the quoted stamp. Blanks or tabs separate
  // them, and words after the closing quote are ignored.
  const Case cases[] = {
      {"1 1 \"2018/1/5  3:00:00.000\"", true, 1, 1, 2018, 3},
      {"  12\t7 \"2018/1/5 13:00:00.000\" extra words", true, 12, 7, 2018, 13},
      {"1 1 2018/1/5 3:00:00.000", false, 0, 0, 0, 0},  // unquoted stamp is cut at the blank
      {"1 1", false, 0, 0, 0, 0},
      {"1", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    FrameHeader frame;
    EXPECT_EQ(parse_frame_line(c.value, frame, LineSource{"f.r2c", "line"}), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(frame.frame_number, c.frame_number);
    EXPECT_EQ(frame.step_number, c.step_number);
    EXPECT_EQ(frame.year, c.year);
    EXPECT_EQ(frame.hour, c.hour);
  }
}

TEST(time_stamp, pieces_that_are_not_integers_are_errors_naming_line_and_token) {
  struct Case {
    std::string value;
    std::string token;
  };
  // The token is the piece that fails: the whole month Jan, the hour 3h, the day 5x, or an empty
  // string when the year before the first slash is missing.
  const Case cases[] = {
      {"x 1 \"2018/1/5 3:00\"", "x"}, {"1 1.5 \"2018/1/5 3:00\"", "1.5"}, {"1 1 \"2018/Jan/5 3:00\"", "Jan"},
      {"1 1 \"/1/5 3:00\"", ""},      {"1 1 \"2018/1/5 3h:00\"", "3h"},   {"1 1 \"2018/1/5x 3:00\"", "5x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    FrameHeader frame;
    // The full ":Frame" line is built only for the echoed message; the parser itself gets just the
    // text after the keyword.
    const std::string line = ":Frame " + c.value;
    const std::vector<std::string> expected = {"ERROR: '" + c.token + "' is not an integer", "   in line: " + line,
                                               "FILE=f.r2c", "Program aborted: bad value in input file"};
    EXPECT_EQ(error_lines(
                  [&] {
                    // The 12 in the source is the line number the error must report.
                    parse_frame_line(c.value, frame, LineSource{"f.r2c", line, 12});
                  },
                  c.token, 12),
              expected);
  }
}

}  // namespace
}  // namespace vrenk
