// The read-ahead thread hands out frames in order, passes on its errors at the frame that
// failed, and stops cleanly when the caller gives up early.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "convert_error.hpp"
#include "frame_read_ahead.hpp"

namespace vrenk::convert {
namespace {

FrameReadAhead::Produce numbered(std::size_t fail_at) {
  return [fail_at](std::size_t index, std::vector<float>& frame, std::size_t& first_missing) -> std::size_t {
    if (index == fail_at) throw ConvertError("frame " + std::to_string(index) + " is broken");
    for (float& v : frame) v = static_cast<float>(index);
    first_missing = index;
    return index % 3;
  };
}

TEST(frame_read_ahead, frames_come_in_order) {
  FrameReadAhead frames(numbered(SIZE_MAX), 50, 1000);
  for (std::size_t i = 0; i < 50; ++i) {
    const FrameReadAhead::Frame& frame = frames.next();
    ASSERT_EQ(frame.values.front(), static_cast<float>(i));
    ASSERT_EQ(frame.values.back(), static_cast<float>(i));
    ASSERT_EQ(frame.missing, i % 3);
    ASSERT_EQ(frame.first_missing, i);
  }
  EXPECT_THROW(frames.next(), std::logic_error);
}

TEST(frame_read_ahead, an_error_arrives_with_its_frame) {
  FrameReadAhead frames(numbered(3), 10, 4);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(frames.next().values[0], static_cast<float>(i));
  try {
    frames.next();
    FAIL() << "frame 3 should throw";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "frame 3 is broken");
  }
}

TEST(frame_read_ahead, giving_up_early_stops_the_thread) {
  std::atomic<std::size_t> made{0};
  {
    FrameReadAhead frames(
        [&](std::size_t, std::vector<float>&, std::size_t&) -> std::size_t {
          ++made;
          return 0;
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
