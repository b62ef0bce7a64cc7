// The frame ring between a reading thread and its consumer: frames in order, the end and a
// failure as states that every later request meets at once, and a consumer that gives up.
#include "common/frame_ring.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

namespace vrenk {
namespace {

using Ring = FrameRing<std::vector<int>>;

// Frame i holds i; frame `fail_at` throws, frame `end_at` is past the end of the source.
Ring::Produce numbered(std::size_t fail_at, std::size_t end_at) {
  return [=](std::size_t index, std::vector<int>& frame) {
    if (index == fail_at) throw std::runtime_error("frame " + std::to_string(index) + " is broken");
    if (index == end_at) return false;
    frame.assign(frame.size(), static_cast<int>(index));
    return true;
  };
}

void prepare(Ring& ring, std::size_t slots) {
  ring.buffers().resize(slots);
  for (auto& frame : ring.buffers()) frame.resize(16);
}

// A request that returns within a few seconds: a request after the end must never wait
// for a thread that has ended.
template <typename Request>
auto within_seconds(Request request) {
  auto answer = std::async(std::launch::async, request);
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the request waits";
  return answer.get();
}

TEST(frame_ring, after_the_end_every_request_returns_the_end_at_once) {
  for (const std::size_t slots : {2u, 8u}) {
    for (const std::size_t batch : {1u, 4u}) {
      SCOPED_TRACE(testing::Message() << slots << " slots, batch " << batch);
      Ring ring;
      prepare(ring, slots);
      ASSERT_TRUE(ring.start(numbered(SIZE_MAX, 20), SIZE_MAX, batch));
      for (int i = 0; i < 20; ++i) {
        const std::vector<int>* frame = ring.next();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->front(), i);
      }
      for (int again = 0; again < 3; ++again) EXPECT_EQ(within_seconds([&] { return ring.next(); }), nullptr);
    }
  }
}

TEST(frame_ring, a_failure_comes_with_its_frame_and_then_the_end_at_once) {
  for (const std::size_t slots : {2u, 8u}) {
    SCOPED_TRACE(slots);
    Ring ring;
    prepare(ring, slots);
    ASSERT_TRUE(ring.start(numbered(5, SIZE_MAX), 100, slots / 2));
    for (int i = 0; i < 5; ++i) ASSERT_EQ(ring.next()->front(), i);
    EXPECT_THROW(ring.next(), std::runtime_error);
    for (int again = 0; again < 3; ++again) EXPECT_EQ(within_seconds([&] { return ring.next(); }), nullptr);
  }
}

TEST(frame_ring, a_count_ends_the_frames_and_stop_ends_the_thread) {
  Ring counted;
  prepare(counted, 4);
  ASSERT_TRUE(counted.start(numbered(SIZE_MAX, SIZE_MAX), 7, 2));
  int frames = 0;
  while (counted.next() != nullptr) ++frames;
  EXPECT_EQ(frames, 7);

  // A consumer that stops early: the thread waits for room, and stop ends it.
  std::atomic<int> made{0};
  Ring ring;
  prepare(ring, 3);
  ASSERT_TRUE(ring.start([&](std::size_t, std::vector<int>&) { return ++made, true; }));
  ring.next();
  ring.stop();
  EXPECT_LE(made.load(), 4);
  EXPECT_FALSE(ring.running());
  EXPECT_EQ(ring.next(), nullptr);
}

TEST(frame_ring, fewer_than_two_buffers_start_nothing) {
  Ring ring;
  prepare(ring, 1);
  EXPECT_FALSE(ring.start(numbered(SIZE_MAX, SIZE_MAX)));
  EXPECT_EQ(ring.next(), nullptr);
}

}  // namespace
}  // namespace vrenk
