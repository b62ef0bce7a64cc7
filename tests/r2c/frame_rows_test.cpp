#include "r2c/frame_rows.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace vrenk {
namespace {

// Reads `rows` x `cols` from `text` into a grid of grid_rows x grid_cols filled with 9s.
struct RowRead {
  std::int32_t result;  // the row that could not be read, 0 for none
  RowFault fault;
  GridArray grid;
  std::string rest;  // the line after the frame's rows
};

RowRead read_rows(const std::string& text, int rows, int cols, int grid_rows, int grid_cols) {
  test::TempDir dir;
  LineReader reader;
  int error_code = 0;
  EXPECT_TRUE(reader.open(dir.write("rows.txt", text).string(), error_code));
  RowRead out;
  out.grid.create(grid_rows, grid_cols);
  std::fill(out.grid.cells().begin(), out.grid.cells().end(), 9.0f);
  out.fault = read_frame_rows(reader, out.grid, rows, cols);
  out.result = out.fault.row;
  std::string_view line;
  if (out.result == 0 && reader.next(line)) out.rest = line;
  return out;
}

TEST(r2c_reader_rows, rows_fill_the_file_grid_and_zero_the_rest) {
  struct Case {
    std::string name;
    std::string text;
    int rows, cols, grid_rows, grid_cols;
    std::vector<float> cells;  // the whole grid, row by row
    std::string rest;
  };
  const Case cases[] = {
      {"exact fit", "1 2\n3 4\nnext\n", 2, 2, 2, 2, {1, 2, 3, 4}, "next"},
      {"smaller than the grid", "1 2\n3 4\nnext\n", 2, 2, 3, 3, {1, 2, 0, 3, 4, 0, 0, 0, 0}, "next"},
      {"rows without columns take a line each", "x\ny\nnext\n", 2, 0, 2, 2, {0, 0, 0, 0}, "next"},
      {"no rows", "next\n", 0, 2, 1, 2, {0, 0}, "next"},
      {"blank lines inside a row", "1\n\n   \n2\n3 4\nnext\n", 2, 2, 2, 2, {1, 2, 3, 4}, "next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RowRead read = read_rows(c.text, c.rows, c.cols, c.grid_rows, c.grid_cols);
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(std::vector<float>(read.grid.cells().begin(), read.grid.cells().end()), c.cells);
    EXPECT_EQ(read.rest, c.rest);
  }
}

TEST(r2c_reader_rows, failing_row_is_reported_with_its_value_and_text) {
  struct Case {
    std::string name;
    std::string text;
    int expected_row;
    std::int64_t value;    // of the row, from 1
    std::string bad;       // the text that is no number; empty at the end of the file
    std::uint64_t offset;  // where its line begins
  };
  const Case cases[] = {
      {"end of file in row 1", "", 1, 1, "", 0},
      {"end of file in row 3", "1 2\n3 4\n5\n", 3, 2, "", 0},
      {"letters", "1 2\n3 x\n", 2, 2, "x", 4},
      {"CR inside a line", "1\r2\n3 4\n", 1, 1, "1\r2", 0},
      {"sign alone", "- 1\n3 4\n", 1, 1, "-", 0},
      {"exponent without digits", "1 2E\n3 4\n", 1, 2, "2E", 0},
      {"value on a continued line", "1 2\n3\n**,4\n", 2, 2, "**", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RowFault fault = read_rows(c.text, 3, 2, 3, 2).fault;
    EXPECT_EQ(fault.row, c.expected_row);
    EXPECT_EQ(fault.value, c.value);
    EXPECT_EQ(fault.at_end, c.bad.empty());
    EXPECT_EQ(fault.text, c.bad);
    if (!fault.at_end) {
      EXPECT_EQ(fault.line_offset, c.offset);
    }
  }
}

// Every value with up to 3 decimals below 100, and random longer ones, read as the nearest
// 32-bit real (the one strtof gives).
TEST(r2c_reader_rows, values_are_correctly_rounded) {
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
  const RowRead read = read_rows(text, rows, cols, rows, cols);
  ASSERT_EQ(read.result, 0);
  for (std::size_t k = 0; k < static_cast<std::size_t>(rows * cols); ++k)
    ASSERT_EQ(read.grid.cells()[k], std::strtof(values[k].c_str(), nullptr)) << values[k];
}

// Dry cells are taken by comparing with the text of the line's first dry cell; every text
// must still read as strtof reads it (the sign of a zero included), and one that only
// begins like a dry cell must be read whole or refused.
TEST(r2c_reader_rows, texts_like_a_dry_cell_read_as_strtof_reads_them) {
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
    const RowRead read = read_rows(line + "\nnext\n", 1, cols, 1, cols);
    ASSERT_EQ(read.result, 0);
    for (int c = 0; c < cols; ++c) {
      const float got = read.grid.cells()[static_cast<std::size_t>(c)];
      EXPECT_EQ(got, expected[static_cast<std::size_t>(c)]) << "value " << c + 1;
      EXPECT_EQ(std::signbit(got), std::signbit(expected[static_cast<std::size_t>(c)])) << "value " << c + 1;
    }
  }
  for (const std::string& bad : {dry + "  0.000x  0.000  0.000  0.000", dry + "  0.000  0.00.  0.000  0.000"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(read_rows(bad + "\n", 1, 7, 1, 7).result, 1);
  }
}

}  // namespace
}  // namespace vrenk
