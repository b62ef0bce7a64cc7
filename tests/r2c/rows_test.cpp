// The data rows of a frame, the reader's hot path, through its public face: the layouts
// real files use, the values as the nearest 32-bit reals, the shortcut for dry cells, the
// line ends, and the faults of a row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "r2c/r2c.hpp"
#include "r2c_files.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

std::string header_of(int cols, int rows) {
  return ":FileType r2c ASCII\n:xCount " + std::to_string(cols) + "\n:yCount " + std::to_string(rows) +
         "\n:endHeader\n";
}

// The values of the one frame of `rows` x `cols` written as `text`, or the fault.
struct RowsRead {
  std::vector<float> values;
  std::string fault;
};

RowsRead read_rows(const std::string& text, int cols, int rows, bool threads = false) {
  test::TempDir dir;
  const std::string path =
      dir.write("rows.r2c", header_of(cols, rows) + ":Frame 1 1 \"2018/1/1 1:00\"\n" + text).string();
  RowsRead read;
  try {
    auto reader = r2c::Reader::open(path, test::read_options(threads, "rows.r2c"));
    if (const auto frame = reader.next()) read.values.assign(frame->values.begin(), frame->values.end());
  } catch (const r2c::error& e) {
    read.fault = e.what();
  }
  return read;
}

TEST(r2c_rows, layouts_of_real_files) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  struct Case {
    std::string name;
    std::string rows;             // the data lines (3 columns, 2 rows)
    std::vector<float> expected;  // row 1 then row 2
    std::string fault;
  };
  const Case cases[] = {
      {"blanks", " 1.0 2.0 3.0\n 4.0 5.0 6.0\n", {1, 2, 3, 4, 5, 6}, ""},
      {"commas and tabs", "1.0,2.0,\t3.0\n\t4.0 , 5.0,6.0 \n", {1, 2, 3, 4, 5, 6}, ""},
      {"row over two lines", " 1.0 2.0\n 3.0\n 4.0\n\n 5.0 6.0\n", {1, 2, 3, 4, 5, 6}, ""},
      {"blank lines inside a row", "1\n\n   \n2 3\n4 5 6\n", {1, 2, 3, 4, 5, 6}, ""},
      {"extra values ignored", " 1 2 3 4 junk\n 4 5 6 7\n", {1, 2, 3, 4, 5, 6}, ""},
      {"forms of reals", " +1. .5 -2.5E1\n 1D2 0.000 -0\n", {1, 0.5f, -25, 100, 0, 0}, ""},
      {"nan and inf", " NaN Inf -Infinity\n 1 2 3\n", {nan, inf, -inf, 1, 2, 3}, ""},
      {"short last row",
       " 1.0 2.0 3.0\n 4.0 5.0\n",
       {},
       "rows.r2c: the file ends inside row 2 of frame 1, value 3 (frame 1 is cut short)"},
      {"short row before :EndFrame",
       " 1.0 2.0 3.0\n 4.0 5.0\n:EndFrame\n",
       {},
       "rows.r2c, line 8: row 2 of frame 1, value 3, ':EndFrame', is not a number"},
      {"letter O for zero",
       " 1.0 2.0 3.0\n 4.0 5.O 6.0\n",
       {},
       "rows.r2c, line 7: row 2 of frame 1, value 2, '5.O', is not a number"},
      {"glued value",
       " 1.0 2.0 3.0x\n 4.0 5.0 6.0\n",
       {},
       "rows.r2c, line 6: row 1 of frame 1, value 3, '3.0x', is not a number"},
      {"slash does not end a row",
       " 1.0 2.0 / 3.0\n 4.0 5.0 6.0\n",
       {},
       "rows.r2c, line 6: row 1 of frame 1, value 3, '/', is not a number"},
      {"CR inside a line",
       "1\r2 3\n4 5 6\n",
       {},
       "rows.r2c, line 6: row 1 of frame 1, value 1, '1\r2', is not a number"},
      {"sign alone", "- 1 2\n4 5 6\n", {}, "rows.r2c, line 6: row 1 of frame 1, value 1, '-', is not a number"},
      {"exponent without digits",
       "1 2E 3\n4 5 6\n",
       {},
       "rows.r2c, line 6: row 1 of frame 1, value 2, '2E', is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool threads : {false, true}) {
      const RowsRead read = read_rows(c.rows, 3, 2, threads);
      EXPECT_EQ(read.fault, c.fault);
      ASSERT_EQ(read.values.size(), c.expected.size());
      for (std::size_t k = 0; k < c.expected.size(); ++k) {
        if (std::isnan(c.expected[k]))
          EXPECT_TRUE(std::isnan(read.values[k])) << k;
        else
          EXPECT_EQ(read.values[k], c.expected[k]) << k;
      }
    }
  }
}

// CR LF line ends, a missing final new line and a missing ":EndFrame" change nothing.
TEST(r2c_rows, line_ends_do_not_change_what_is_read) {
  const std::string text = test::r2c_header + test::r2c_frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n") +
                           test::r2c_frame(2, "2018/1/1 2:00", "7 8 9\n1 2 3\n");
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  struct Case {
    std::string name;
    std::string content;
  };
  const Case cases[] = {
      {"lf", text},
      {"crlf", crlf},
      {"no final newline", text.substr(0, text.size() - 1)},
      {"crlf without final newline", crlf.substr(0, crlf.size() - 2)},
      {"no end frame and no final newline", text.substr(0, text.size() - 11)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    auto reader = r2c::Reader::open(dir.write("f.r2c", c.content).string());
    EXPECT_EQ(reader.frame_count(), 2);
    const test::ReadFrames read = test::read_all(reader);
    EXPECT_EQ(read.values, (std::vector<std::vector<float>>{{1, 2, 3, 4, 5, 6}, {7, 8, 9, 1, 2, 3}}));
    EXPECT_EQ(read.frames.at(1).stamp, (FrameStamp{2018, 1, 1, 2}));
  }
}

// Every value with up to 3 decimals below 100, and random longer ones, in rows of 1000
// values: read as the nearest 32-bit real (the one strtof gives).
TEST(r2c_rows, values_are_correctly_rounded) {
  std::vector<std::string> values;
  for (int k = 0; k < 100000; ++k) {
    std::string text = std::to_string(k / 1000) + "." + std::to_string(1000 + k % 1000).substr(1);
    values.push_back(k % 7 == 0 ? "-" + text : text);
  }
  std::mt19937_64 random(7);
  for (int k = 0; k < 20000; ++k) {
    const int decimals = static_cast<int>(random() % 12);
    const std::uint64_t digits = random() % 100000000000ull;
    std::string text = std::to_string(digits);
    if (decimals > 0) {
      const auto d = static_cast<std::size_t>(decimals);
      if (text.size() <= d) text = std::string(d + 1 - text.size(), '0') + text;
      text = text.substr(0, text.size() - d) + "." + text.substr(text.size() - d);
    }
    values.push_back(text);
  }
  const int cols = 1000;
  const int rows = static_cast<int>(values.size()) / cols;
  std::string text;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) text += " " + values[static_cast<std::size_t>(r * cols + c)];
    text += "\n";
  }
  const RowsRead read = read_rows(text, cols, rows);
  ASSERT_EQ(read.fault, "");
  ASSERT_EQ(read.values.size(), values.size());
  for (std::size_t k = 0; k < values.size(); ++k)
    ASSERT_EQ(read.values[k], std::strtof(values[k].c_str(), nullptr)) << values[k];
}

// Dry cells are taken by comparing with the text of the line's first dry cell; every text
// must still read as strtof reads it (the sign of a zero included), and one that only
// begins like a dry cell must be read whole or refused.
TEST(r2c_rows, texts_like_a_dry_cell_read_as_strtof_reads_them) {
  const std::string dry = "  0.000  0.000  0.000";
  const std::string lines[] = {
      dry + "  0.0001  0.000  0.000 -0.000  0.000  0.00  0.000",
      dry + "   0.000 0.000  0.0000000000  0.000  0.000\t0.000  0.000",
      "0.00,0.00,0.00,0.00\t0.00 0.00,0.00,0.50,0.00,0.00",
      dry + "  0.000  0.0E1  0.000  0.000  0.000  0.000  0.000",
      dry + "  0.000  0.000  0.000  0.000  0.000  0.000  0.000",
      "0. 0. 0. 0. 0. 0. 0. 0. 0. 0. 0.5 0. 0.",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    std::vector<float> expected;
    for (std::size_t at = line.find_first_not_of(" ,\t"); at != std::string::npos;
         at = line.find_first_not_of(" ,\t", line.find_first_of(" ,\t", at)))
      expected.push_back(std::strtof(line.c_str() + at, nullptr));
    const int cols = static_cast<int>(expected.size());
    const RowsRead read = read_rows(line + "\n", cols, 1);
    ASSERT_EQ(read.fault, "");
    for (int c = 0; c < cols; ++c) {
      const float got = read.values[static_cast<std::size_t>(c)];
      EXPECT_EQ(got, expected[static_cast<std::size_t>(c)]) << "value " << c + 1;
      EXPECT_EQ(std::signbit(got), std::signbit(expected[static_cast<std::size_t>(c)])) << "value " << c + 1;
    }
  }
  for (const std::string& bad : {dry + "  0.000x  0.000  0.000  0.000", dry + "  0.000  0.00.  0.000  0.000"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(read_rows(bad + "\n", 7, 1).fault, "");
  }
}

// A grid without columns still has rows: each takes a line.
TEST(r2c_rows, rows_without_columns_take_a_line_each) {
  test::TempDir dir;
  const std::string path = dir.write("f.r2c", header_of(0, 2) + test::r2c_frame(1, "2018/1/1 1:00", "x\ny\n") +
                                                  test::r2c_frame(2, "2018/1/1 2:00", "x\ny\n"))
                               .string();
  auto reader = r2c::Reader::open(path);
  const test::ReadFrames read = test::read_all(reader);
  ASSERT_EQ(read.frames.size(), 2u);
  EXPECT_EQ(read.frames[1].rows, 2);
  EXPECT_TRUE(read.values[1].empty());
}

}  // namespace
}  // namespace vrenk
