// The machine waiting for a child, on a wall clock and a child that the tests
// drive: where in the machine's time each request is served, when its answer
// leaves, and where the wait ends.
#include "platform/dos/child_wait.h"

#include <gtest/gtest.h>

#include "tests/platform/dos/fake_child.h"

namespace pc::testing {
namespace {

constexpr Picos kMs = kPicosPerSecond / 1000;

std::string request(char al, int ah) { return std::string{al, static_cast<char>(ah)}; }

class ChildWait : public ::testing::Test {
 protected:
  struct Served {
    std::uint16_t ax;
    Picos at;          // machine time since the wait began
    nanoseconds wall;  // wall time
  };

  // Waits for the child; each request is answered with AX + 1.
  int wait() {
    start = machine.now();
    return wait_for_child(machine, child, clock, clock.now(), [&](std::uint16_t ax) {
      served.push_back({ax, machine.now() - start, clock.now()});
      return static_cast<std::uint16_t>(ax + 1);
    });
  }
  Picos ran() const { return machine.now() - start; }

  // Runs `action` in the timer interrupt at its `tick`th tick (from 1).
  template <typename Action>
  void at_tick(int tick, Action action) {
    machine.set_vector(0x08, machine.register_handler("test timer", [this, tick, action](Regs&) mutable {
      if (++ticks == tick) {
        tick_time = machine.now() - start;
        action();
      }
      machine.out8(0x20, 0x20);
    }));
  }

  Machine machine;
  FakeClock clock{machine};
  FakeChild child{clock};
  Picos start = 0;
  std::vector<Served> served;
  int ticks = 0;
  Picos tick_time = 0;
};

TEST_F(ChildWait, OnAFastMachineRequestsAreServedAtTheirMomentAndTheWaitEndsAtTheChildsEnd) {
  child.send_at(milliseconds(100), request('s', 40) + request('-', 0));
  child.send_at(milliseconds(180), "+");  // a request in two pieces
  child.send_at(milliseconds(181), "\x05");
  child.end_at(milliseconds(250), 7);
  const std::uint8_t* bios_ticks = machine.ram(0x40, 0x6C);
  machine.cli();
  EXPECT_EQ(wait(), 7);
  EXPECT_EQ(ran(), 250 * kMs);
  EXPECT_TRUE(machine.interrupt_flag());
  EXPECT_EQ(bios_ticks[0], 4);  // 250 ms of the 18.2 Hz timer
  ASSERT_EQ(served.size(), 3u);
  const std::uint16_t ax[] = {0x2873, 0x002D, 0x052B};
  const Picos at[] = {100 * kMs, 100 * kMs, 181 * kMs};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(served[i].ax, ax[i]);
    EXPECT_EQ(served[i].at, at[i]);
    ASSERT_LT(i, child.answers().size());
    EXPECT_EQ(child.answers()[i].ax, ax[i] + 1);
    EXPECT_EQ(child.answers()[i].when, nanoseconds{at[i] / 1000});
  }
}

TEST_F(ChildWait, OnASlowMachineRequestsAreStillAnsweredAtOnceAndTheEndIsSeenAtOnce) {
  // One emulated millisecond costs three of the wall's: the machine falls
  // further behind all the time and catches up only once the child has ended.
  clock.set_cost(std::chrono::seconds(3));
  std::vector<nanoseconds> sent;
  for (int t = 20; t < 1000; t += 50) {
    sent.push_back(milliseconds(t));
    child.send_at(sent.back(), request('+', t / 50));
  }
  child.end_at(milliseconds(1000));
  EXPECT_EQ(wait(), 0);
  // The end is noticed within one step of the machine (3 ms of wall time),
  // and the machine's run lasts as long as the child's did.
  EXPECT_GE(ran(), 1000 * kMs);
  EXPECT_LE(ran(), 1003 * kMs);
  ASSERT_EQ(child.answers().size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(child.answers()[i].ax, served[i].ax + 1);
    EXPECT_LE(child.answers()[i].when - sent[i], milliseconds(3));
  }
}

TEST_F(ChildWait, MachineThatFellBehindCatchesUpAndServesOnTimeAgain) {
  clock.set_cost(std::chrono::seconds(3));
  at_tick(3, [&] { clock.set_cost(nanoseconds{0}); });  // from here on as fast as can be
  child.send_at(milliseconds(600), request('s', 1));
  child.end_at(milliseconds(700));
  EXPECT_EQ(wait(), 0);
  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].at, 600 * kMs);
  EXPECT_EQ(ran(), 700 * kMs);
}

TEST_F(ChildWait, ChildThatEndsWhenTheTestSaysEndsTheWaitWithinTheStep) {
  at_tick(2, [&] { child.end_now(3); });
  EXPECT_EQ(wait(), 3);
  ASSERT_GT(tick_time, 0u);
  EXPECT_EQ(ran(), (tick_time / kMs + 1) * kMs);  // the end of the millisecond it ended in
}

TEST_F(ChildWait, RequestsSentJustBeforeTheEndAreServed) {
  child.send_at(milliseconds(500), request('s', 16) + request('-', 0));
  child.end_at(milliseconds(500));
  EXPECT_EQ(wait(), 0);
  ASSERT_EQ(served.size(), 2u);
  EXPECT_EQ(served[1].ax, 0x002D);
  EXPECT_EQ(ran(), 500 * kMs);
}

std::string requests(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += request('+', i % 256);
  return bytes;
}

TEST_F(ChildWait, ChildThatReadsNoAnswersFillsTheBufferAndWaitsWhileTheMachineRunsOn) {
  child.set_room(0);
  child.send_at(milliseconds(10), requests(1000));
  child.end_at(milliseconds(400));
  EXPECT_EQ(wait(), 0);
  EXPECT_EQ(ran(), 400 * kMs);
  EXPECT_EQ(child.received(), kAnswerBufferBytes);  // what the buffer could answer, nothing further
  EXPECT_EQ(served.size(), kAnswerBufferBytes / 2);
  EXPECT_TRUE(child.answers().empty());
}

TEST_F(ChildWait, WhileTheChildKeepsWritingExactly256AreServedAndEachAnswerItTakesLetsOneMoreIn) {
  // The child writes on and on, one piece a millisecond, each piece ending in
  // the middle of a request, and reads no answer until the 12th tick
  // (659 ms), when it takes one. Half a request counts against the buffer
  // as well: the 257th request stays unread, not even its first byte taken,
  // until that answer has gone.
  child.set_room(0);
  const std::string stream = requests(800);
  child.send_at(milliseconds(10), stream.substr(0, 1));
  for (std::size_t at = 1; at < stream.size(); at += 2)
    child.send_at(milliseconds(10 + static_cast<int>(at / 2)), stream.substr(at, 2));
  std::size_t received_when_full = 0;
  std::size_t served_when_full = 0;
  at_tick(12, [&] {
    received_when_full = child.received();
    served_when_full = served.size();
    child.set_room(2);
  });
  child.end_at(milliseconds(1000));
  EXPECT_EQ(wait(), 0);
  EXPECT_EQ(served_when_full, kAnswerBufferBytes / 2);
  EXPECT_EQ(received_when_full, kAnswerBufferBytes);
  EXPECT_EQ(served.size(), kAnswerBufferBytes / 2 + 1);
  EXPECT_EQ(child.received(), kAnswerBufferBytes + 2);
  ASSERT_EQ(child.answers().size(), 1u);
  EXPECT_EQ(child.answers()[0].ax, '+' + 1);  // the first answer, to the first request
}

TEST_F(ChildWait, QueuedAnswersLeaveInOrderAsTheChannelTakesThem) {
  child.set_room(3);  // an answer and a half, then nothing until the third tick
  at_tick(3, [&] { child.set_room(std::nullopt); });
  child.send_at(milliseconds(10), requests(1000));
  child.end_at(milliseconds(1000));
  EXPECT_EQ(wait(), 0);
  EXPECT_EQ(ran(), 1000 * kMs);
  ASSERT_EQ(child.answers().size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(child.answers()[i].ax, (i % 256) * 256 + '+' + 1) << i;
  EXPECT_EQ(child.answers()[0].when, milliseconds(10));
  EXPECT_EQ(child.answers()[1].when, milliseconds(165));  // the end of the step of the third tick (164.8 ms)
}

TEST_F(ChildWait, ChildThatFloodsTheChannelDoesNotHoldTheMachineUp) {
  clock.set_cost(std::chrono::seconds(3));
  child.send_at(milliseconds(10), requests(100000));  // when the machine is behind
  child.end_at(milliseconds(100));
  EXPECT_EQ(wait(), 0);
  EXPECT_LE(ran(), 103 * kMs);  // the end is still seen within a step
  // Each look at the child, one per step here, serves at most a buffer's worth.
  std::size_t most = 0;
  for (std::size_t i = 0, j = 0; i < served.size(); i = j) {
    while (j < served.size() && served[j].at == served[i].at) ++j;
    most = std::max(most, j - i);
  }
  EXPECT_EQ(most, kAnswerBufferBytes / 2);
}

}  // namespace
}  // namespace pc::testing
