// An event's inputs read hour by hour: the hour each frame is due at (the daily input, read
// last, fixing the numbering of both, and the reference carried to the next event), the
// merge's order in a walk, the notices, the tallies, and every fault in the r2c library's
// words with the input's role.
#include "project/event_inputs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "support/r2c_text.hpp"
#include "support/test_support.hpp"

namespace vrenk::project {
namespace {

using test::r2c_frame;
using test::r2c_frame_line;
using test::r2c_header;

Grid grid_of(int xcount, int ycount) {
  Grid grid;
  grid.definition.xcount = grid.columns = xcount;
  grid.definition.ycount = grid.rows = ycount;
  grid.definition.xdelta = grid.definition.ydelta = 1.0f;
  return grid;
}

// Checks that a frame is frame `id` of xcount x ycount (values `r2c_cell_value`).
void expect_frame(const std::optional<r2c::Frame>& read, int id, int xcount, int ycount) {
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->cols, xcount);
  ASSERT_EQ(read->rows, ycount);
  for (int r = 1; r <= ycount; ++r)
    for (int c = 1; c <= xcount; ++c)
      ASSERT_EQ(read->row(r)[c - 1], test::r2c_cell_value(id, r, c)) << "frame " << id << " row " << r;
}

// A directory with the event's two inputs, the notices they give, and the reference.
struct Rig {
  explicit Rig(int xcount = 3, int ycount = 2) : grid(grid_of(xcount, ycount)) {
    options.on_notice = [this](const InputNotice& n) {
      std::string text = std::string(role_name(n.role)) + " ";
      switch (n.code) {
        case InputNotice::kind::opened:
          text += "opened";
          break;
        case InputNotice::kind::header_warning:
          text += "warns: " + n.text;
          break;
        case InputNotice::kind::grid_differs:
          text += "grid differs";
          break;
        case InputNotice::kind::first_frame_off:
          text += "first frame at hour " + std::to_string(n.hour);
          break;
        case InputNotice::kind::header_read:
          text += "header read";
          break;
        case InputNotice::kind::ended:
          text += "ended";
          break;
      }
      notices.push_back(text + " (" + n.file->name + ")");
    };
  }
  ProjectFile file(const std::string& name, const std::string& content) { return {name, dir.write(name, content), 0}; }
  EventInputs open(const std::string& hourly, const std::string& daily) {
    return EventInputs::open(file("hourly.r2c", hourly), file("daily.r2c", daily), grid, reference, options);
  }
  std::vector<std::string> taken() { return std::exchange(notices, {}); }

  test::TempDir dir;
  Grid grid;
  HourReference reference;
  InputOptions options;
  std::vector<std::string> notices;
};

// The frames a walk gives, in order: "hour H daily N" / "hour H hourly N" by the frame's
// first value (its id), and the hours' starts and ends.
struct Recorder final : HourVisitor {
  void hour_starts(const MergeHour& at) override { seen.push_back("start " + std::to_string(at.hour)); }
  void daily_frame(const MergeHour& at, const r2c::Frame& f) override { take("daily", at, f); }
  void hourly_frame(const MergeHour& at, const r2c::Frame& f) override { take("hourly", at, f); }
  void hour_ends(const MergeHour& at) override { seen.push_back("end " + std::to_string(at.hour)); }
  void take(const char* what, const MergeHour& at, const r2c::Frame& f) {
    seen.push_back(std::string(what) + " " + std::to_string(at.hour) + ": " +
                   std::to_string(static_cast<int>(f.values[0] / 10)) + " (" + stamp_text(f.stamp) + ")");
  }
  std::vector<std::string> seen;
};

TEST(event_inputs, a_walk_takes_the_daily_frame_then_the_hourly_frame_of_each_hour) {
  Rig rig;
  // Hourly frames at 01:00 to 03:00, the daily frames at 01:00 of two days.
  EventInputs inputs =
      rig.open(r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 1, 3, 2) + r2c_frame(2, 2, "2018/1/1", 2, 3, 2) +
                   r2c_frame(3, 3, "2018/1/1", 3, 3, 2),
               r2c_header(3, 2) + r2c_frame(7, 1, "2018/1/1", 1, 3, 2) + r2c_frame(8, 2, "2018/1/2", 1, 3, 2));
  EXPECT_EQ(rig.taken(),
            (std::vector<std::string>{"hourly input opened (hourly.r2c)", "hourly input header read (hourly.r2c)",
                                      "daily input opened (daily.r2c)", "daily input header read (daily.r2c)"}));
  EXPECT_EQ(rig.reference, (HourReference{julian_day(2018, 1, 1), 1}));
  Recorder walk;
  inputs.walk(26, walk);
  std::vector<std::string> expected = {"start 1",
                                       "daily 1: 7 (2018/01/01 01:00)",
                                       "hourly 1: 1 (2018/01/01 01:00)",
                                       "end 1",
                                       "start 2",
                                       "hourly 2: 2 (2018/01/01 02:00)",
                                       "end 2",
                                       "start 3",
                                       "hourly 3: 3 (2018/01/01 03:00)",
                                       "end 3"};
  for (int hour = 4; hour <= 24; ++hour)
    expected.insert(expected.end(), {"start " + std::to_string(hour), "end " + std::to_string(hour)});
  expected.insert(expected.end(), {"start 25", "daily 25: 8 (2018/01/02 01:00)", "end 25", "start 26", "end 26"});
  EXPECT_EQ(walk.seen, expected);
  EXPECT_EQ(rig.taken(),
            (std::vector<std::string>{"hourly input ended (hourly.r2c)", "daily input ended (daily.r2c)"}));

  const InputTally& hourly = inputs.hourly().tally();
  EXPECT_EQ(hourly.frames_in_file, 3);
  EXPECT_EQ(hourly.frames_read, 3);
  EXPECT_FALSE(hourly.open);
  EXPECT_EQ(hourly.first_stamp, (FrameStamp{2018, 1, 1, 1}));
  EXPECT_EQ(hourly.last_stamp, (FrameStamp{2018, 1, 1, 3}));
  EXPECT_EQ(hourly.rows, 2);
  EXPECT_EQ(hourly.cols, 3);
  EXPECT_EQ(inputs.daily().tally().frames_read, 2);
}

TEST(event_inputs, daily_frames_are_due_at_hours_1_25_49) {
  Rig rig;
  EventInputs inputs = rig.open(r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 12, 3, 2),
                                r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 12, 3, 2) +
                                    r2c_frame(2, 2, "2018/1/2", 12, 3, 2) + r2c_frame(3, 3, "2018/1/3", 12, 3, 2));
  struct Due {
    int hour;
    int frame;        // 0: none due
    FrameStamp next;  // the stamp of the frame waiting after the call
    std::int64_t due_hour;
  };
  const Due dues[] = {
      {1, 1, {2018, 1, 2, 12}, 25},  {2, 0, {2018, 1, 2, 12}, 25},  {24, 0, {2018, 1, 2, 12}, 25},
      {25, 2, {2018, 1, 3, 12}, 49}, {26, 0, {2018, 1, 3, 12}, 49}, {49, 3, {2018, 1, 3, 12}, 49},
      {50, 0, {2018, 1, 3, 12}, 49}, {73, 0, {2018, 1, 3, 12}, 49},
  };
  for (const Due& due : dues) {
    SCOPED_TRACE(due.hour);
    const auto read = inputs.due_daily(due.hour);
    EXPECT_EQ(read.has_value(), due.frame != 0);
    if (due.frame != 0) expect_frame(read, due.frame, 3, 2);
    EXPECT_EQ(inputs.daily().tally().waiting_stamp, due.next);
    EXPECT_EQ(inputs.daily().tally().due_hour, due.due_hour);
  }
  EXPECT_FALSE(inputs.daily().tally().open);
  EXPECT_EQ(inputs.daily().tally().frames_read, 3);
}

// The daily header, read last, sets the reference: an hourly series that starts an hour
// after the daily frames is read at hours 1 (its first frame, always), 3 and 4.
TEST(event_inputs, an_hourly_file_one_hour_later_than_the_daily_file_skips_hour_2) {
  Rig rig;
  EventInputs inputs = rig.open(r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 2, 3, 2) +
                                    r2c_frame(2, 2, "2018/1/1", 3, 3, 2) + r2c_frame(3, 3, "2018/1/1", 4, 3, 2),
                                r2c_header(3, 2) + r2c_frame(7, 1, "2018/1/1", 1, 3, 2));
  // Its own frame 1 made the reference while it was read: no warning.
  EXPECT_EQ(rig.taken().size(), 4u);
  const int frames[] = {1, 0, 2, 3, 0};
  for (int hour = 1; hour <= 5; ++hour) {
    SCOPED_TRACE(hour);
    const auto read = inputs.due_hourly(hour);
    EXPECT_EQ(read.has_value(), frames[hour - 1] != 0);
    if (frames[hour - 1] != 0) expect_frame(read, frames[hour - 1], 3, 2);
  }
}

// The next event's inputs count on the reference the previous event left when they have no
// frame numbered 1 of their own.
TEST(event_inputs, the_reference_carries_over_to_the_next_event) {
  Rig rig;
  rig.open(r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 1, 3, 2),
           r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 1, 3, 2));
  rig.taken();
  // Numbered from 5: the hourly frames of 2018-01-02 are hours 25 and 26 of the old scale.
  EventInputs next =
      rig.open(r2c_header(3, 2) + r2c_frame(4, 5, "2018/1/2", 1, 3, 2) + r2c_frame(5, 6, "2018/1/2", 2, 3, 2),
               r2c_header(3, 2) + r2c_frame(6, 5, "2018/1/2", 1, 3, 2));
  EXPECT_EQ(rig.taken(), (std::vector<std::string>{
                             "hourly input opened (hourly.r2c)", "hourly input first frame at hour 25 (hourly.r2c)",
                             "hourly input header read (hourly.r2c)", "daily input opened (daily.r2c)",
                             "daily input first frame at hour 25 (daily.r2c)", "daily input header read (daily.r2c)"}));
  EXPECT_EQ(rig.reference, (HourReference{julian_day(2018, 1, 1), 1}));
  expect_frame(next.due_hourly(1), 4, 3, 2);
  EXPECT_EQ(next.hourly().tally().due_hour, 26);
  EXPECT_FALSE(next.due_hourly(2).has_value());
  expect_frame(next.due_hourly(26), 5, 3, 2);
}

TEST(event_inputs, two_frames_with_one_stamp_hold_back_the_rest_of_the_file) {
  Rig rig;
  EventInputs inputs = rig.open(r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 1, 3, 2) +
                                    r2c_frame(2, 2, "2018/1/1", 1, 3, 2) + r2c_frame(3, 3, "2018/1/1", 2, 3, 2),
                                r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 1, 3, 2));
  expect_frame(inputs.due_hourly(1), 1, 3, 2);
  for (int hour = 2; hour <= 5; ++hour) EXPECT_FALSE(inputs.due_hourly(hour).has_value()) << hour;
  const InputTally& tally = inputs.hourly().tally();
  EXPECT_EQ(tally.due_hour, 1);
  EXPECT_EQ(tally.reached_at, 1);
  EXPECT_EQ(tally.waiting_stamp, (FrameStamp{2018, 1, 1, 1}));
  EXPECT_TRUE(tally.open);
  EXPECT_EQ(tally.unread(), 2);
}

// An indented ":Frame" line is counted, and found as the first frame, but a frame's end
// never reaches it: frame 2 is never read, and its hour finds no frame.
TEST(event_inputs, indented_frame_lines_are_counted_but_only_the_first_is_read) {
  Rig rig;
  EventInputs inputs = rig.open(r2c_header(3, 2) + "\t" + r2c_frame(1, 1, "2018/1/1", 1, 3, 2) + "  " +
                                    r2c_frame(2, 2, "2018/1/1", 2, 3, 2) + r2c_frame(3, 3, "2018/1/1", 3, 3, 2),
                                r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 1, 3, 2));
  EXPECT_EQ(inputs.hourly().tally().frames_in_file, 3);
  expect_frame(inputs.due_hourly(1), 1, 3, 2);
  EXPECT_FALSE(inputs.due_hourly(2).has_value());
  expect_frame(inputs.due_hourly(3), 3, 3, 2);
  EXPECT_EQ(inputs.hourly().tally().unread(), 1);
}

// A file without frame lines: its first frame's stamp is all zeros (hour 41304673 against
// the reference 0), and the read at hour 1 finds no first row where it looks for it; a
// grid without rows reads as a frame of nothing, after which the file has ended.
TEST(event_inputs, a_file_without_frames_is_read_at_hour_1) {
  for (const int rows : {2, 0}) {
    SCOPED_TRACE(rows);
    Rig rig(3, rows);
    rig.options.threads = false;
    // The daily file first here, so that the hourly one numbers its frames on reference 0.
    const ProjectFile hourly = rig.file("h.r2c", r2c_header(3, rows));
    const ProjectFile daily = rig.file("d.r2c", r2c_header(3, rows));
    EventInputs inputs = EventInputs::open(hourly, daily, rig.grid, rig.reference, rig.options);
    EXPECT_EQ(rig.taken()[1], "hourly input first frame at hour 41304673 (h.r2c)");
    EXPECT_EQ(inputs.hourly().tally().frames_in_file, 0);
    if (rows == 0) {
      const auto read = inputs.due_hourly(1);
      ASSERT_TRUE(read.has_value());
      EXPECT_TRUE(read->values.empty());
      EXPECT_EQ(rig.taken(), std::vector<std::string>{"hourly input ended (h.r2c)"});
      continue;
    }
    try {
      inputs.due_hourly(1);
      ADD_FAILURE() << "no fault";
    } catch (const input_error& e) {
      EXPECT_EQ(e.role(), InputRole::hourly);
      EXPECT_EQ(e.code(), r2c::error::kind::bad_row);
      EXPECT_EQ(e.due_hour(), 1);
      EXPECT_STREQ(e.what(), "h.r2c: the file ends inside row 1 of frame 1, value 1 (frame 1 is cut short)");
    }
    EXPECT_FALSE(inputs.hourly().tally().open);
  }
}

TEST(event_inputs, each_input_is_read_on_its_own_grid_and_compared_with_the_pdl_grid) {
  Rig rig(4, 3);
  EventInputs inputs = rig.open(r2c_header(4, 3) + r2c_frame(1, 1, "2018/1/1", 1, 4, 3),
                                r2c_header(2, 2) + r2c_frame(5, 1, "2018/1/1", 1, 2, 2));
  EXPECT_EQ(rig.taken()[3], "daily input grid differs (daily.r2c)");
  EXPECT_FALSE(inputs.hourly().tally().grid_differs);
  const GridComparison& grid = inputs.daily().tally().grid;
  EXPECT_TRUE(inputs.daily().tally().grid_differs);
  EXPECT_EQ(grid.differs, (std::array<bool, 6>{false, false, false, false, true, true}));
  EXPECT_EQ(grid.file_counts, (std::array<std::int32_t, 2>{2, 2}));
  EXPECT_EQ(grid.pdl_counts, (std::array<std::int32_t, 2>{4, 3}));
  expect_frame(inputs.due_daily(1), 5, 2, 2);
  expect_frame(inputs.due_hourly(1), 1, 4, 3);

  // Origins and cell sizes differ by more than 0.001 as 32-bit reals.
  struct Case {
    std::string extra;
    std::array<bool, 6> differs;
  };
  const Case cases[] = {
      {":xOrigin 0.0009\n:yDelta 1.0009\n", {}},
      {":xOrigin 0.002\n", {true, false, false, false, false, false}},
      {":yOrigin -5\n:xDelta 2\n", {false, true, true, false, false, false}},
      {":yDelta 0.5\n", {false, false, false, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    std::string text = r2c_header(4, 3);
    text.insert(text.find(":endHeader"), c.extra);  // later keywords overwrite earlier ones
    EventInputs shifted =
        rig.open(text + r2c_frame(1, 1, "2018/1/1", 1, 4, 3), r2c_header(4, 3) + r2c_frame(1, 1, "2018/1/1", 1, 4, 3));
    EXPECT_EQ(shifted.hourly().tally().grid.differs, c.differs);
  }
}

// A fault names the input, its line and what is wrong, in the r2c library's words; the
// note that the file was opened comes first where the file could be opened.
TEST(event_inputs, faults_in_the_r2c_librarys_words) {
  struct Case {
    const char* name;
    std::optional<std::string> hourly;  // none: no such file
    std::string what;
    bool opened;
  };
  const Case cases[] = {
      {"missing file", std::nullopt, "hourly.r2c: no such file", false},
      {"empty file", "", "hourly.r2c ends inside its header, at line 1", true},
      {"end of file in the header", "# only\n:xCount 3\n\n", "hourly.r2c ends inside its header, at line 4", true},
      {"count that is not a whole number", ":xCount abc\n",
       "hourly.r2c, line 1: ':xCount' has 'abc', not a whole number", true},
      {"frame line without a time", r2c_header(3, 2) + ":Frame 2 2 \"2018/1/2\"\n",
       "hourly.r2c, line 13: ':Frame 2 2 \"2018/1/2\"' is no frame line: it needs a frame number, a step and a time "
       "stamp \"year/month/day hour:minute\"",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    const ProjectFile hourly =
        c.hourly ? rig.file("hourly.r2c", *c.hourly) : ProjectFile{"hourly.r2c", rig.dir / "hourly.r2c", 0};
    const ProjectFile daily = rig.file("daily.r2c", r2c_header(3, 2));
    try {
      EventInputs::open(hourly, daily, rig.grid, rig.reference, rig.options);
      ADD_FAILURE() << "no fault";
    } catch (const input_error& e) {
      EXPECT_EQ(e.role(), InputRole::hourly);
      EXPECT_EQ(e.due_hour(), 0);
      EXPECT_EQ(e.what(), c.what);
    }
    EXPECT_EQ(rig.taken(),
              c.opened ? std::vector<std::string>{"hourly input opened (hourly.r2c)"} : std::vector<std::string>{});
  }

  // A bad row of a frame: the hour it was due at, and nothing more of the file afterwards.
  Rig rig;
  EventInputs inputs = rig.open(
      r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 1, 3, 2) + r2c_frame_line(2, "2018/1/1", 2) + "\n1 2 3\n4 x 6\n",
      r2c_header(3, 2) + r2c_frame(1, 1, "2018/1/1", 1, 3, 2));
  expect_frame(inputs.due_hourly(1), 1, 3, 2);
  Recorder walk;
  try {
    inputs.walk(3, walk);
    ADD_FAILURE() << "no fault";
  } catch (const input_error& e) {
    EXPECT_EQ(e.role(), InputRole::hourly);
    EXPECT_EQ(e.due_hour(), 2);
    EXPECT_STREQ(e.what(), "hourly.r2c, line 19: row 2 of frame 2, value 2, 'x', is not a number");
  }
  EXPECT_FALSE(inputs.hourly().tally().open);
  EXPECT_EQ(walk.seen.back(), "start 2");
}

TEST(event_inputs, copy_frame_puts_a_frame_on_the_pdl_grid) {
  // A frame of 2 rows x 3 columns, 1 to 6.
  const std::vector<float> values = {1, 2, 3, 4, 5, 6};
  r2c::Frame frame;
  frame.rows = 2;
  frame.cols = 3;
  frame.values = values;
  struct Case {
    int rows, cols;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {2, 3, {1, 2, 3, 4, 5, 6}},
      {3, 4, {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0}},  // beyond the frame: 0
      {1, 2, {1, 2}},                                // beyond the grid: left out
      {0, 3, {}},
      {2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    std::vector<float> target(c.expected.size(), -1.0f);
    copy_frame(frame, c.rows, c.cols, target.data());
    EXPECT_EQ(target, c.expected);
  }
}

}  // namespace
}  // namespace vrenk::project
