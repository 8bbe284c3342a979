#include "host/window/pacing.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr pc::Picos ms(long v) { return static_cast<pc::Picos>(v) * 1'000'000'000; }

TEST(Pacer, WaitsUntilTheWallClockReachesEachFrame) {
  Pacer p;
  nanoseconds wall = milliseconds(5000);
  EXPECT_EQ(p.wait_before(ms(30), wall), nanoseconds{0});  // the first frame sets the origin
  // The next frame 14 ms of show time later, 4 ms of wall time later: wait 10 ms.
  wall += milliseconds(4);
  EXPECT_EQ(p.wait_before(ms(44), wall), milliseconds(10));
  // Running late but within the allowed lag: no wait, no resync.
  wall += milliseconds(60);
  EXPECT_EQ(p.wait_before(ms(58), wall), nanoseconds{0});
  EXPECT_EQ(p.resyncs(), 0u);
}

TEST(Pacer, FallingFarBehindResyncsInsteadOfRacing) {
  Pacer p(milliseconds(100));
  nanoseconds wall = milliseconds(0);
  p.wait_before(0, wall);
  wall += milliseconds(500);  // the machine stalled for half a second
  EXPECT_EQ(p.wait_before(ms(14), wall), nanoseconds{0});
  EXPECT_EQ(p.resyncs(), 1u);
  // From there on real speed again: the next frame 14 ms later waits 14 ms.
  EXPECT_EQ(p.wait_before(ms(28), wall), milliseconds(14));
}

TEST(AudioQueue, KeepsTheQueueBetweenItsLimits) {
  const AudioQueueLimits limits{100, 300, 700};
  struct Case {
    std::size_t queued, incoming, drop, pad;
  };
  const Case cases[] = {
      {250, 50, 0, 0},   // steady
      {0, 50, 0, 250},   // underrun: silence up to the target
      {0, 0, 0, 300},
      {250, 500, 450, 0}, // too much: back to the target
      {650, 100, 100, 0},
      {900, 100, 100, 0},  // the queue alone is too long: all new sound dropped
      {99, 0, 0, 201},
      {100, 600, 0, 0},  // exactly at the high mark is fine
  };
  for (const Case& c : cases) {
    AudioQueuePlan plan = plan_audio_queue(c.queued, c.incoming, limits);
    EXPECT_EQ(plan.drop, c.drop) << c.queued << "+" << c.incoming;
    EXPECT_EQ(plan.pad, c.pad) << c.queued << "+" << c.incoming;
  }
}

}  // namespace
}  // namespace host
