// The r2c reader through its public face: what a good file gives, read on one thread and
// on two; the loop a newcomer writes; the count as a query; seeking; handing values over;
// and what each fault of a bad file says (its kind, line, text and words).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/fatal.hpp"
#include "common/line_reader.hpp"
#include "r2c/r2c.hpp"
#include "r2c_files.hpp"
#include "support/test_support.hpp"

namespace vrenk {
namespace {

using test::r2c_frame;
using test::r2c_header;
using test::read_options;

std::vector<FrameStamp> stamps_of(const test::ReadFrames& read) {
  std::vector<FrameStamp> stamps;
  for (const r2c::Frame& frame : read.frames) stamps.push_back(frame.stamp);
  return stamps;
}

TEST(r2c_reader, a_good_file_gives_header_count_stamps_and_values_on_one_thread_or_two) {
  test::TempDir dir;
  const std::string path =
      dir.write("good.r2c", r2c_header + r2c_frame(2, "2018/1/1 23:00:00.000", "1 2 3\n4 5 6\n") +
                                r2c_frame(1, "2018/1/2  0:00", "0.5,0.25\t0.125\n-1 1e1 NaN\n") +
                                "  :Frame 3 3 \"2018/1/2 1:00\"\n" +  // indented: counted, never read
                                r2c_frame(4, "2018/1/2 2:00", "7 8\n9\n10 11 12\n"))
          .string();
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "two threads" : "one thread");
    r2c::Reader reader = r2c::Reader::open(path, read_options(threads));
    const r2c::Header& h = reader.header();
    EXPECT_EQ(h.name, "Rain");
    EXPECT_EQ(h.projection, "LatLong");
    EXPECT_EQ(h.xcount, 3);
    EXPECT_EQ(h.ycount, 2);
    EXPECT_EQ(h.xdelta.single(), std::strtof("0.008333333333333333", nullptr));  // 32 bits, correctly rounded
    EXPECT_EQ(h.xdelta.value(), 1.0 / 120);                                      // every digit kept
    EXPECT_EQ(h.xdelta.text(), "0.008333333333333333");
    EXPECT_EQ(h.yorigin.value(), 43.00000000000001);
    EXPECT_EQ(h.xorigin.value(), -80.125);
    EXPECT_EQ(reader.frame_count(), 4);
    ASSERT_TRUE(reader.numbered_one().has_value());
    EXPECT_EQ(reader.numbered_one()->stamp, (FrameStamp{2018, 1, 2, 0}));
    EXPECT_EQ(reader.upcoming(), (r2c::FrameLine{{2018, 1, 1, 23}, 2, 2}));
    const test::ReadFrames read = test::read_all(reader);
    EXPECT_EQ(stamps_of(read), (std::vector<FrameStamp>{{2018, 1, 1, 23}, {2018, 1, 2, 0}, {2018, 1, 2, 2}}));
    ASSERT_EQ(read.values.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(read.frames[k].number, static_cast<std::int64_t>(k) + 1);
      EXPECT_EQ(read.frames[k].rows, 2);
      EXPECT_EQ(read.frames[k].cols, 3);
    }
    EXPECT_EQ(read.values[0], (std::vector<float>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(std::vector<float>(read.values[1].begin(), read.values[1].begin() + 5),
              (std::vector<float>{0.5f, 0.25f, 0.125f, -1.0f, 10.0f}));
    EXPECT_TRUE(std::isnan(read.values[1][5]));
    EXPECT_EQ(read.values[2], (std::vector<float>{7, 8, 9, 10, 11, 12}));  // row 1 continued on a second line
    EXPECT_EQ(reader.frames_read(), 3);
    EXPECT_FALSE(reader.upcoming().has_value());
  }
}

// The loop a newcomer writes, with no call before it: every frame of a one-frame file, and
// a clean end (no error, no frame) on a header-only file and on an empty file, also when
// the header declares a grid its file could never hold; the end stays the end.
TEST(r2c_reader, the_obvious_loop_reads_every_frame_and_ends_cleanly) {
  struct Case {
    std::string name;
    std::string content;
    std::vector<std::vector<float>> values;
  };
  const std::vector<Case> cases = {
      {"one frame", r2c_header + r2c_frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n"), {{1, 2, 3, 4, 5, 6}}},
      {"one frame, no :EndFrame, no final new line",
       r2c_header + ":Frame 1 1 \"2018/1/1 1:00\"\n1 2 3\n4 5 6",
       {{1, 2, 3, 4, 5, 6}}},
      {"header only", r2c_header, {}},
      {"header only, of a grid larger than the file",
       ":FileType r2c ASCII\n:xCount 100000\n:yCount 100000\n:endHeader\n",
       {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir.write("f.r2c", c.content).string();
    for (const bool threads : {false, true}) {
      SCOPED_TRACE(threads ? "two threads" : "one thread");
      auto reader = r2c::Reader::open(path, read_options(threads));
      std::vector<std::vector<float>> values;
      while (const auto frame = reader.next()) values.emplace_back(frame->values.begin(), frame->values.end());
      EXPECT_EQ(values, c.values);
      EXPECT_FALSE(reader.next().has_value());
      EXPECT_FALSE(reader.upcoming().has_value());
      EXPECT_EQ(reader.frame_count(), static_cast<std::int64_t>(c.values.size()));
    }
  }
}

// The count is a query: asked before, during or after the reading, it is the same, and
// the header does not change under the caller.
TEST(r2c_reader, the_frame_count_is_a_query_that_reading_does_not_change) {
  test::TempDir dir;
  const std::string path =
      dir.write("f.r2c", r2c_header + r2c_frame(3, "2018/1/1 1:00", "1 2 3\n4 5 6\n") +
                             r2c_frame(1, "2018/1/1 2:00", "1 2 3\n4 5 6\n") + "\t:Frame 9 9 \"2018/1/1 3:00\"\n")
          .string();
  for (const bool before : {true, false}) {
    SCOPED_TRACE(before ? "counted first" : "read first");
    auto reader = r2c::Reader::open(path);
    const r2c::Header header_before = reader.header();
    if (before) {
      EXPECT_EQ(reader.frame_count(), 3);
    }
    EXPECT_EQ(reader.next()->number, 1);
    EXPECT_EQ(reader.frame_count(), 3);
    EXPECT_EQ(reader.numbered_one(), (r2c::FrameLine{{2018, 1, 1, 2}, 1, 1}));
    test::read_all(reader);
    EXPECT_EQ(reader.frame_count(), 3);  // the indented line is counted though never read
    EXPECT_EQ(reader.frames_read(), 2);
    EXPECT_EQ(reader.header().xcount, header_before.xcount);
    EXPECT_EQ(reader.header().name, header_before.name);
  }
}

// A reader moves: its thread reading ahead goes with it.
TEST(r2c_reader, a_reader_moves_while_it_reads_ahead) {
  test::TempDir dir;
  std::string text = r2c_header;
  for (int k = 1; k <= 40; ++k) text += r2c_frame(k, "2018/1/1 1:00", std::to_string(k) + " 2 3\n4 5 6\n");
  const std::string path = dir.write("f.r2c", text).string();
  std::optional<r2c::Reader> reader;
  reader.emplace(r2c::Reader::open(path, read_options(true)));
  EXPECT_EQ(reader->next()->values[0], 1.0f);
  r2c::Reader moved = std::move(*reader);
  reader.reset();
  std::vector<float> firsts;
  while (const auto frame = moved.next()) firsts.push_back(frame->values[0]);
  ASSERT_EQ(firsts.size(), 39u);
  EXPECT_EQ(firsts.front(), 2.0f);
  EXPECT_EQ(firsts.back(), 40.0f);
}

// Frames are reached by their number, forward and back, passed over without their values
// being read; beyond the last frame is the end. Read ahead or not.
TEST(r2c_reader, seek_and_skip_reach_any_frame) {
  test::TempDir dir;
  std::string text = r2c_header;
  for (int k = 1; k <= 6; ++k)
    text += r2c_frame(k, "2018/1/" + std::to_string(k) + " 5:00",
                      std::to_string(k) + " 0 0\n0 0 " + std::to_string(10 * k) + "\n");
  const std::string path = dir.write("f.r2c", text).string();
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "two threads" : "one thread");
    auto reader = r2c::Reader::open(path, read_options(threads));
    // Each step: what is asked, and the frame (its first value) the next `next` gives; 0: the end.
    const auto next_first_value = [&]() -> int {
      const auto frame = reader.next();
      if (!frame) return 0;
      EXPECT_EQ(frame->number, static_cast<std::int64_t>(frame->values[0]));
      EXPECT_EQ(frame->stamp.day, static_cast<std::int32_t>(frame->values[0]));
      EXPECT_EQ(frame->values[5], 10 * frame->values[0]);
      return static_cast<int>(frame->values[0]);
    };
    EXPECT_EQ(next_first_value(), 1);
    EXPECT_EQ(next_first_value(), 2);
    reader.seek(5);
    EXPECT_EQ(reader.upcoming()->number, 5);
    EXPECT_EQ(next_first_value(), 5);
    reader.seek(3);  // back
    EXPECT_EQ(reader.frames_read(), 2);
    EXPECT_EQ(next_first_value(), 3);
    reader.skip();
    EXPECT_EQ(next_first_value(), 5);
    EXPECT_EQ(next_first_value(), 6);
    EXPECT_EQ(next_first_value(), 0);
    reader.seek(1);  // back from the end
    EXPECT_EQ(next_first_value(), 1);
    reader.seek(6);
    EXPECT_EQ(next_first_value(), 6);
    reader.seek(7);
    EXPECT_EQ(next_first_value(), 0);
    reader.skip();  // at the end: stays there
    EXPECT_EQ(next_first_value(), 0);
    reader.seek(4);
    EXPECT_EQ(next_first_value(), 4);
  }
}

// The merge takes an hourly frame's values into its day without a copy: the reader hands
// them over in exchange for cells of the same size, and fills those with a later frame.
TEST(r2c_reader, values_are_handed_over_in_exchange_for_cells_of_the_same_size) {
  test::TempDir dir;
  std::string text = r2c_header;
  for (int k = 1; k <= 30; ++k) text += r2c_frame(k, "2018/1/1 1:00", std::to_string(k) + " 2 3\n4 5 6\n");
  const std::string path = dir.write("f.r2c", text).string();
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "two threads" : "one thread");
    auto reader = r2c::Reader::open(path, read_options(threads));
    ZeroedFloats cells(6);
    EXPECT_THROW(reader.exchange_values(cells), std::logic_error);  // no frame given yet
    std::vector<ZeroedFloats> kept;
    while (const auto frame = reader.next()) {
      ZeroedFloats wrong(5);
      EXPECT_THROW(reader.exchange_values(wrong), std::invalid_argument);
      reader.exchange_values(cells);
      kept.push_back(cells);
      EXPECT_EQ(kept.back()[0], static_cast<float>(frame->number));
      std::fill(cells.begin(), cells.end(), -1.0f);  // what the reader gets back is overwritten
    }
    ASSERT_EQ(kept.size(), 30u);
    for (std::size_t k = 0; k < kept.size(); ++k)
      EXPECT_EQ(std::vector<float>(kept[k].begin(), kept[k].end()),
                (std::vector<float>{static_cast<float>(k + 1), 2, 3, 4, 5, 6}));
  }
}

// A fault as the reader reports it.
struct Fault {
  r2c::error::kind kind;
  std::int64_t line_number;
  std::string text;
  std::string keyword;
  std::string what;
  bool operator==(const Fault&) const = default;
  friend void PrintTo(const Fault& f, std::ostream* os) {
    *os << "line " << f.line_number << ", text '" << f.text << "', keyword '" << f.keyword << "': " << f.what;
  }
};

Fault fault_of(const std::string& path, const r2c::ReadOptions& options) {
  try {
    auto reader = r2c::Reader::open(path, options);
    test::read_all(reader);
  } catch (const r2c::error& e) {
    return Fault{e.code(), e.line_number(), e.text(), e.keyword(), e.what()};
  }
  ADD_FAILURE() << "no r2c::error for " << path;
  return {};
}

TEST(r2c_reader, each_fault_names_its_kind_line_and_text_in_its_own_words) {
  using kind = r2c::error::kind;
  const std::string f1 = r2c_frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n");
  const std::string large_grid = ":FileType r2c ASCII\n:xCount 1000\n:yCount 1000\n:endHeader\n" + f1;
  struct Case {
    std::string name;
    std::string content;  // empty: no file at all
    Fault expected;
  };
  const std::vector<Case> cases = {
      {"no file", "", {kind::not_found, 0, "", "", "F: no such file"}},
      {"header without its end",
       ":FileType r2c ASCII\n:xCount 3\n",
       {kind::header_ends, 3, "", "", "F ends inside its header, at line 3"}},
      {"count that is not a number",
       ":FileType r2c ASCII\n:xcount ten\n:endHeader\n",
       {kind::bad_number, 2, "ten", ":xcount", "F, line 2: ':xcount' has 'ten', not a whole number"}},
      {"origin that is not a number",
       ":FileType r2c ASCII\n\t :xOrigin 1.2.3\n:endHeader\n",
       {kind::bad_number, 2, "1.2.3", ":xOrigin", "F, line 2: ':xOrigin' has '1.2.3', not a number"}},
      {"keyword without its value",
       ":FileType r2c ASCII\n:xCount\t\n:endHeader\n",
       {kind::missing_value, 2, "", ":xCount", "F, line 2: ':xCount' has no value"}},
      {"another file type",
       ":FileType tb0 ASCII\n:endHeader\n",
       {kind::wrong_file_type, 1, "tb0", ":FileType", "F, line 1: ':FileType' names the type 'tb0', not 'r2c'"}},
      {"file type without format",
       ":FileType r2c\n:endHeader\n",
       {kind::missing_value, 1, "", ":FileType", "F, line 1: ':FileType' has no format after 'r2c'"}},
      {"another file format",
       ":FileType r2c EBCDIC\n:endHeader\n",
       {kind::bad_file_format, 1, "EBCDIC", ":FileType",
        "F, line 1: ':FileType' names the format 'EBCDIC', not 'ascii' or 'binary'"}},
      {"attribute number that is a word",
       ":AttributeName precipitation\n",
       {kind::bad_attribute_number, 1, "precipitation", ":AttributeName",
        "F, line 1: ':AttributeName' has 'precipitation', not a whole number"}},
      {"attribute number that is no whole number",
       ":AttributeName 1.5 rain\n",
       {kind::bad_number, 1, "1.5", ":AttributeName", "F, line 1: ':AttributeName' has '1.5', not a whole number"}},
      {"attribute without its name",
       ":AttributeName 1\n",
       {kind::missing_value, 1, "", ":AttributeName", "F, line 1: ':AttributeName' has no name after its number '1'"}},
      {"frame line without a time",
       r2c_header + f1 + ":Frame 2 2 \"2018/1/1\"\n1 2 3\n4 5 6\n",
       {kind::bad_frame_line, 15, "", ":Frame",
        "F, line 15: ':Frame 2 2 \"2018/1/1\"' is no frame line: it needs a frame number, a step and a time stamp "
        "\"year/month/day hour:minute\""}},
      {"frame number that is not one",
       r2c_header + f1 + ":Frame two 2 \"2018/1/1 2:00\"\n",
       {kind::bad_number, 15, "two", ":Frame", "F, line 15: ':Frame' has 'two', not a whole number"}},
      {"value that is no number",
       r2c_header + f1 + r2c_frame(2, "2018/1/1 2:00", "1 2 3\n4 5.5.5 6\n"),
       {kind::bad_row, 17, "5.5.5", "", "F, line 17: row 2 of frame 2, value 2, '5.5.5', is not a number"}},
      {"file that ends inside a frame",
       r2c_header + f1 + ":Frame 2 2 \"2018/1/1 2:00\"\n1 2 3\n4",
       {kind::bad_row, 0, "", "", "F: the file ends inside row 2 of frame 2, value 2 (frame 2 is cut short)"}},
      {"fields of asterisks",
       r2c_header + f1 + r2c_frame(2, "2018/1/1 2:00", "1 ****** 3\n4 5 6\n"),
       {kind::bad_row, 16, "******", "", "F, line 16: row 1 of frame 2, value 2, '******', is not a number"}},
      {"grid larger than its file",
       large_grid,
       {kind::grid_beyond_file, 0, "", "",
        "F declares a grid of 1000 rows x 1000 columns, more values than its " + std::to_string(large_grid.size()) +
            " characters can hold"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = c.content.empty() ? (dir / "F").string() : dir.write("F", c.content).string();
    for (const bool threads : {false, true}) {
      SCOPED_TRACE(threads ? "two threads" : "one thread");
      EXPECT_EQ(fault_of(path, read_options(threads, "F")), c.expected);
    }
  }
}

// The fields that a program builds its own lines from.
TEST(r2c_reader, a_fault_carries_what_a_program_tells_it_by) {
  test::TempDir dir;
  const auto error_of = [&](const std::string& content, const r2c::ReadOptions& options = {}) {
    const std::string path = dir.write("F", content).string();
    try {
      auto reader = r2c::Reader::open(path, options);
      reader.prepare();
      test::read_all(reader);
    } catch (const r2c::error& e) {
      return e;
    }
    ADD_FAILURE() << "no error";
    return r2c::error(r2c::error::Fields{});
  };
  const r2c::error value = error_of(":FileType r2c ASCII\n  :xDelta\tabc \n:endHeader\n");
  EXPECT_EQ(value.line(), ":xDelta abc ");  // as the reader holds it: tabs as blanks, leading blanks gone
  EXPECT_FALSE(value.whole_number());
  const r2c::error row = error_of(r2c_header + r2c_frame(1, "2018/1/1 1:00", "1 2 3\n4 5 x\n"));
  EXPECT_EQ(row.frame(), 1);
  EXPECT_EQ(row.row(), 2);
  EXPECT_EQ(row.value(), 3);
  const std::string large = ":FileType r2c ASCII\n:xCount 1000\n:yCount 2000\n:endHeader\n";
  const r2c::error grid = error_of(large);  // found by `prepare` even without a frame
  EXPECT_EQ(grid.code(), r2c::error::kind::grid_beyond_file);
  EXPECT_EQ(grid.rows(), 2000);
  EXPECT_EQ(grid.cols(), 1000);
  EXPECT_EQ(grid.file_size(), large.size());
  r2c::ReadOptions buffered;
  buffered.buffered_rows = buffered.buffered_cols = 2000;  // a caller holding such buffers anyway
  auto reader = r2c::Reader::open(dir.write("G", large).string(), buffered);
  EXPECT_NO_THROW(reader.prepare());
}

// A read that fails while the frame lines are counted (here a line beyond the longest the
// reader takes) names the frames counted before it and the last line read.
TEST(r2c_reader, a_read_that_fails_in_the_count_names_the_last_line) {
  test::TempDir dir;
  const std::string path = dir.write("F", r2c_header + r2c_frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n") +
                                              std::string(LineReader::max_line + 16, '7'))
                               .string();
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "two threads" : "one thread");
    auto reader = r2c::Reader::open(path, read_options(threads, "F"));
    try {
      reader.frame_count();
      ADD_FAILURE() << "no error";
    } catch (const r2c::error& e) {
      EXPECT_EQ(e.code(), r2c::error::kind::count_failed);
      EXPECT_EQ(e.frames_counted(), 1);
      EXPECT_EQ(e.line(), ":EndFrame");
      EXPECT_STREQ(e.what(),
                   "F: a read failed while its frame lines were counted, after 1 of them (the last line read: "
                   "':EndFrame')");
    }
    EXPECT_THROW(reader.next(), r2c::error);  // the count is not taken for done
    EXPECT_THROW(reader.frame_count(), r2c::error);
  }
}

TEST(r2c_reader, what_is_no_regular_file_cannot_be_opened) {
  test::TempDir dir;
  std::filesystem::create_directory(dir / "a_directory");
  // A pipe has no end for the count to reach: it is refused before it is opened (opening
  // it would wait for a writer).
  ASSERT_EQ(::mkfifo((dir / "a_pipe").c_str(), 0600), 0);
  for (const char* name : {"a_directory", "a_pipe"}) {
    SCOPED_TRACE(name);
    r2c::ReadOptions options;
    options.name = "D";
    const Fault fault = fault_of((dir / name).string(), options);
    EXPECT_EQ(fault.kind, r2c::error::kind::cannot_open);
    EXPECT_EQ(fault.what, "D: cannot be read (it is no regular file, or may not be opened)");
  }
}

// The frames before a fault are read; the fault then stands: every later call throws it
// again, and the file is no longer read.
TEST(r2c_reader, after_a_fault_every_request_throws_it_again) {
  test::TempDir dir;
  const std::string path = dir.write("f.r2c", r2c_header + r2c_frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n") +
                                                  r2c_frame(2, "2018/1/1 2:00", "1 x 3\n4 5 6\n") +
                                                  r2c_frame(3, "2018/1/1 3:00", "1 2 3\n4 5 6\n"))
                               .string();
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "two threads" : "one thread");
    auto reader = r2c::Reader::open(path, read_options(threads));
    EXPECT_EQ(reader.next()->values[0], 1.0f);
    for (int attempt = 0; attempt < 3; ++attempt) {
      try {
        reader.next();
        ADD_FAILURE() << "no error";
      } catch (const r2c::error& e) {
        EXPECT_EQ(e.code(), r2c::error::kind::bad_row);
        EXPECT_EQ(e.frame(), 2);
        EXPECT_EQ(e.row(), 1);
        EXPECT_EQ(e.value(), 2);
      }
      EXPECT_THROW(reader.upcoming(), r2c::error);
      EXPECT_THROW(reader.seek(1), r2c::error);
      EXPECT_EQ(reader.frame_count(), 3);  // what was counted stays known
    }
  }
}

// A tool that looks at an output with values that did not fit reads them as NaN, counted
// with their frame, and reads on.
TEST(r2c_reader, fields_of_asterisks_can_be_read_as_nan_and_counted) {
  test::TempDir dir;
  const std::string path = dir.write("f.r2c", r2c_header + r2c_frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n") +
                                                  r2c_frame(2, "2018/1/1 2:00", "1 2 3\n4 ****** *\n") +
                                                  r2c_frame(3, "2018/1/1 3:00", "1 2 3\n4 5 6\n"))
                               .string();
  for (const bool threads : {false, true}) {
    SCOPED_TRACE(threads ? "two threads" : "one thread");
    r2c::ReadOptions options = read_options(threads);
    options.asterisks_as_nan = true;
    auto reader = r2c::Reader::open(path, options);
    const test::ReadFrames read = test::read_all(reader);
    ASSERT_EQ(read.frames.size(), 3u);
    EXPECT_EQ(read.frames[0].asterisks, r2c::Asterisks{});
    EXPECT_EQ(read.frames[1].asterisks, (r2c::Asterisks{2, 2, 2}));
    EXPECT_EQ(read.frames[2].asterisks, r2c::Asterisks{});
    EXPECT_EQ(read.values[1][3], 4.0f);
    EXPECT_TRUE(std::isnan(read.values[1][4]) && std::isnan(read.values[1][5]));
  }
}

// What a count split in two halves (the second counted on a thread of its own) finds:
// wherever the split falls, exactly what one pass finds.
struct CountOutcome {
  std::string fault;
  std::int64_t frames = 0;
  std::optional<r2c::FrameLine> numbered_one, first;
  std::vector<float> first_values;
  bool operator==(const CountOutcome&) const = default;
  friend void PrintTo(const CountOutcome& o, std::ostream* os) {
    *os << o.frames << " frames, fault '" << o.fault << "', first frame "
        << (o.first ? stamp_text(o.first->stamp) : "none") << ", numbered 1 "
        << (o.numbered_one ? stamp_text(o.numbered_one->stamp) : "none") << ", " << o.first_values.size() << " values";
  }
};

CountOutcome count_outcome(const std::string& path, bool split) {
  r2c::ReadOptions options;
  options.threads = split;
  options.split_scan_bytes = split ? 1 : UINT64_MAX;
  options.read_ahead_min_cells = UINT64_MAX;
  CountOutcome outcome;
  try {
    auto reader = r2c::Reader::open(path, options);
    outcome.frames = reader.frame_count();
    outcome.numbered_one = reader.numbered_one();
    outcome.first = reader.upcoming();
    if (const auto frame = reader.next()) outcome.first_values.assign(frame->values.begin(), frame->values.end());
  } catch (const r2c::error& e) {
    outcome.fault = e.what();
  }
  return outcome;
}

TEST(r2c_reader, a_count_split_in_halves_finds_what_one_pass_finds) {
  const std::string f1 = r2c_frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n");
  const std::string f2 = r2c_frame(2, "2018/1/1 2:00", "2 2 3\n4 5 6\n");
  const std::string f3 = r2c_frame(3, "2018/1/1 3:00", "3 2 3\n4 5 6\n");
  struct Case {
    std::string name;
    std::string frames;
    bool fault;
  };
  const Case cases[] = {
      {"three frames", f1 + f2 + f3, false},
      {"frame 1 last, and twice", f2 + f1 + f3 + r2c_frame(1, "2018/1/2 5:00", "4 2 3\n4 5 6\n"), false},
      {"indented frame lines, tabs and CR LF line ends",
       "\t" + f1 + "  " + f2 + "\r\n" + ":Frame\t3 3 \"2018/1/1 3:00:00.000\"\r\n 0 0 0\r\n1 1 1\r\n:EndFrame\r\n",
       false},
      {"a bad frame line after the frames", f1 + f2 + f3 + ":Frame 4 4 \"2018/1/1\"\n", true},
      {"two bad frame lines", f1 + ":Frame 2 2 \"2018/1/1\"\n" + f2 + ":Frame x 4 \"2018/1/1 4:00\"\n", true},
      {"colon lines that are no frame lines", f1 + ":Note 1\n  :Other\n" + f2 + "a:b\n", false},
      {"no frame lines at all", "1 2 3\n4 5 6\n:Note\n1 2 3\n4 5 6\n:EndFrame\n1 2 3\n4 5 6\n", false},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t body = c.frames.size();
    for (std::size_t pad = 0; pad <= body; pad += 3) {
      SCOPED_TRACE(pad);
      for (const bool before : {true, false}) {
        std::string padding(pad + 2, '-');  // a comment line
        padding.front() = '#';
        padding.back() = '\n';
        const std::string path =
            dir.write("f.r2c", r2c_header + (before ? padding + c.frames : c.frames + padding)).string();
        const CountOutcome one_pass = count_outcome(path, false);
        ASSERT_EQ(!one_pass.fault.empty(), c.fault) << one_pass.fault;
        ASSERT_EQ(count_outcome(path, true), one_pass);
      }
    }
  }
}

// A read that fails in the second half reports the frames of both halves and the last line
// beginning with ':' before the failure, wherever that line stands.
TEST(r2c_reader, a_read_failure_in_the_second_half_names_the_last_line_before_it) {
  const std::string frames =
      r2c_frame(1, "2018/1/1 1:00", "1 2 3\n4 5 6\n") + r2c_frame(2, "2018/1/1 2:00", "1 2 3\n4 5 6\n");
  const std::string long_line(LineReader::max_line + 16, '7');
  // Comment lines as long as the failing line put the split before it.
  std::string comments;
  std::string comment(std::size_t{1} << 20, '-');
  comment.front() = '#';
  comment.back() = '\n';
  while (comments.size() <= long_line.size() + frames.size()) comments += comment;
  // The failure after frames and another line beginning with ':' in the second half, and
  // after the split with no such line between (the last one is then of the first half).
  test::TempDir dir;
  for (const std::string& content : {r2c_header + frames + comments + frames + ":Note\t2\n" + long_line,
                                     r2c_header + frames + comments + long_line}) {
    const std::string path = dir.write("f.r2c", content).string();
    const CountOutcome one_pass = count_outcome(path, false);
    ASSERT_NE(one_pass.fault.find("a read failed while its frame lines were counted"), std::string::npos)
        << one_pass.fault;
    EXPECT_EQ(count_outcome(path, true), one_pass);
  }
}

}  // namespace
}  // namespace vrenk
