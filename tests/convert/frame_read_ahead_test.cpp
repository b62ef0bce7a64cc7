// The read-ahead thread hands out frames in order, passes on its errors at the frame that
// failed, and stops cleanly when the caller gives up early.
#include "frame_read_ahead.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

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
    std::size_t count, end_at, expected, slots;
  };
  for (const Case c :
       {Case{50, SIZE_MAX, 50, 2}, Case{SIZE_MAX, 37, 37, 2}, Case{50, 0, 0, 2}, Case{50, SIZE_MAX, 50, 8},
        Case{SIZE_MAX, 37, 37, 8}, Case{50, 0, 0, 8}, Case{3, SIZE_MAX, 3, 16}, Case{37, 37, 37, 5}}) {
    SCOPED_TRACE("slots " + std::to_string(c.slots) + ", count " + std::to_string(c.count));
    FrameReadAhead frames(numbered(SIZE_MAX, c.end_at), c.count, 1000, c.slots);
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
  for (const std::size_t slots : {2u, 8u}) {
    FrameReadAhead frames(numbered(3), 10, 4, slots);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(frames.next()->values[0], static_cast<float>(i));
    try {
      frames.next();
      FAIL() << "frame 3 should throw";
    } catch (const ConvertError& e) {
      EXPECT_STREQ(e.what(), "frame 3 is broken");
    }
    EXPECT_EQ(frames.next(), nullptr);
  }
}

TEST(frame_read_ahead, giving_up_early_stops_the_thread) {
  for (const std::size_t slots : {2u, 8u}) {
    std::atomic<std::size_t> made{0};
    {
      FrameReadAhead frames(
          [&](std::size_t, FrameReadAhead::Frame&) {
            ++made;
            return true;
          },
          1000, 100, slots);
      frames.next();
    }  // the destructor joins a thread that waits for a free buffer
    // The frame handed out, the ones in the other buffers, and at most one more.
    EXPECT_LE(made.load(), slots + 1);
    EXPECT_GE(made.load(), 1u);
  }
}

// The reading thread fills the other buffers meanwhile, never the one of the frame in hand,
// and never gets more than the ring ahead of the caller.
TEST(frame_read_ahead, the_frame_in_hand_stays_as_it_was) {
  for (const std::size_t slots : {2u, 4u, 7u}) {
    SCOPED_TRACE("slots " + std::to_string(slots));
    std::atomic<std::size_t> started{0};
    FrameReadAhead frames(
        [&](std::size_t index, FrameReadAhead::Frame& frame) {
          ++started;
          for (float& v : frame.values) v = static_cast<float>(index);
          return true;
        },
        200, 64, slots);
    for (std::size_t k = 0; k < 200; ++k) {
      const FrameReadAhead::Frame* frame = frames.next();
      ASSERT_NE(frame, nullptr);
      ASSERT_EQ(frame->values.front(), static_cast<float>(k));
      if (k % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // let the ring fill
      ASSERT_LE(started.load(), k + slots) << "frame " << k;
      ASSERT_EQ(frame->values.front(), static_cast<float>(k)) << "frame " << k << " was overwritten";
      ASSERT_EQ(frame->values.back(), static_cast<float>(k)) << "frame " << k << " was overwritten";
    }
    EXPECT_EQ(frames.next(), nullptr);
  }
}

}  // namespace
}  // namespace vrenk::convert
