// The read-ahead thread hands out frames in order, passes on its errors at the frame that
// failed, and stops cleanly when the caller gives up early.
#include "frame_read_ahead.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "convert_error.hpp"

namespace vrenk::convert {
namespace {

// Frame i holds the value i everywhere; frame `fail_at` throws, frame `end_at` is past the end.
FrameReadAhead::Produce numbered(std::size_t fail_at, std::size_t end_at = SIZE_MAX) {
  return [=](std::size_t index, FrameReadAhead::Frame& frame) {
    if (index == fail_at) throw ConvertError("frame " + std::to_string(index) + " is broken");
    if (index == end_at) return false;
    for (float& v : frame.values) v = static_cast<float>(index);
    frame.stamp = static_cast<std::int64_t>(index) * 3600;
    frame.missing = index % 3;
    return true;
  };
}

TEST(frame_read_ahead, frames_come_in_order_up_to_the_count_or_the_end) {
  struct Case {
    std::size_t count, end_at, expected;
  };
  for (const Case c : {Case{50, SIZE_MAX, 50}, Case{SIZE_MAX, 37, 37}, Case{50, 0, 0}}) {
    FrameReadAhead frames(numbered(SIZE_MAX, c.end_at), c.count, 1000);
    std::size_t i = 0;
    for (const FrameReadAhead::Frame* frame = frames.next(); frame; frame = frames.next(), ++i) {
      ASSERT_EQ(frame->values.front(), static_cast<float>(i));
      ASSERT_EQ(frame->values.back(), static_cast<float>(i));
      ASSERT_EQ(frame->stamp, static_cast<std::int64_t>(i) * 3600);
      ASSERT_EQ(frame->missing, i % 3);
    }
    EXPECT_EQ(i, c.expected);
    EXPECT_EQ(frames.next(), nullptr);
  }
}

TEST(frame_read_ahead, an_error_arrives_with_its_frame) {
  FrameReadAhead frames(numbered(3), 10, 4);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(frames.next()->values[0], static_cast<float>(i));
  try {
    frames.next();
    FAIL() << "frame 3 should throw";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "frame 3 is broken");
  }
  EXPECT_EQ(frames.next(), nullptr);
}

TEST(frame_read_ahead, giving_up_early_stops_the_thread) {
  std::atomic<std::size_t> made{0};
  {
    FrameReadAhead frames(
        [&](std::size_t, FrameReadAhead::Frame&) {
          ++made;
          return true;
        },
        1000, 100);
    frames.next();
  }  // the destructor joins a thread that waits for a free buffer
  // The frame handed out, the one in the other buffer, and at most one more.
  EXPECT_LE(made.load(), 3u);
  EXPECT_GE(made.load(), 1u);
}

}  // namespace
}  // namespace vrenk::convert
