/*
 * Checks song_length and player_limit_problems on small modules built in memory. A helper makes a
 * valid module, and the tests then alter it to steer the timing or to break a limit. Expected
 * lengths are worked out by hand from rows, speed and tempo, so a change to the timer model shows
 * up as a wrong count.
 */
#include <gtest/gtest.h>

#include "s3m/player_limits.h"

namespace {

// Makes `patterns` empty patterns and one sample of 100 bytes. The caller's order list must end
// with two FFh entries to stay within the limits.
s3m::Module module_with(int patterns, std::vector<uint8_t> orders) {
  s3m::Module m;
  m.initial_speed = 6;
  m.initial_tempo = 125;
  m.patterns.resize(patterns);
  m.orders = std::move(orders);
  s3m::Sample s;
  s.data.assign(100, 128);
  m.samples = {s};
  return m;
}

TEST(SongLength, CountsTicksAsTheTimerInterruptMakesThem) {
  // Tempo 125: a tick on every second interrupt; 64 rows of 6 ticks per pattern.
  const s3m::Module m = module_with(1, {0, 0, 0xFF, 0xFF});
  // Two plays of pattern 0 give 128 rows; at 6 ticks a row and 2 interrupts a tick that is 1536
  // interrupts, about 15.35 seconds.
  const s3m::SongLength len = s3m::song_length(m);
  EXPECT_EQ(len.rows, 128);
  EXPECT_EQ(len.orders_played, 2);
  EXPECT_EQ(len.repeat_order, 0u);
  EXPECT_EQ(len.interrupts, 128u * 6 * 2);
  EXPECT_EQ(len.picoseconds, s3m::interrupts_to_picoseconds(1536));
  EXPECT_NEAR(static_cast<double>(len.picoseconds) * 1e-12, 1536 / 100.0385, 1e-3);
}

TEST(SongLength, FollowsSpeedTempoAndJumps) {
  // Order 0 plays 64 rows at speed 3. Order 1 plays one row, whose jump leads back to order 1, so
  // the song repeats there after 65 rows and 390 interrupts.
  s3m::Module m = module_with(2, {0, 1, 1, 0xFF, 0xFF});
  // Pattern 0 runs at speed 3 from its first row; pattern 1 jumps back to order 1 at row 0.
  m.patterns[0].rows[0][2] = {s3m::kNoNote, 0, s3m::kNoVolume, s3m::effect('A'), 3};
  m.patterns[1].rows[0][5] = {s3m::kNoNote, 0, s3m::kNoVolume, s3m::effect('B'), 1};
  // A zero parameter runs nothing.
  m.patterns[0].rows[1][4] = {s3m::kNoNote, 0, s3m::kNoVolume, s3m::effect('A'), 0};
  const s3m::SongLength len = s3m::song_length(m);
  EXPECT_EQ(len.rows, 65);  // pattern 0, then one row of pattern 1
  EXPECT_EQ(len.repeat_order, 1u);
  // Speed 3 from the start, at a tick every second interrupt.
  EXPECT_EQ(len.interrupts, 65u * 3 * 2);

  // Replaces the jump with a tempo change, so the song now runs through its whole order list.
  m.patterns[1].rows[0][5] = {s3m::kNoNote, 0, s3m::kNoVolume, s3m::effect('T'), 250 / 2};
  m.patterns[0].rows[0][2] = {};
  // Tempo 125 again (unchanged): 3 orders of 64 rows.
  EXPECT_EQ(s3m::song_length(m).rows, 192);
}

TEST(PlayerLimits, NamesEachBrokenRule) {
  // The unchanged module must report no problem, or the cases below would prove nothing about
  // their own change.
  EXPECT_TRUE(s3m::player_limit_problems(module_with(1, {0, 0xFF, 0xFF})).empty());

  struct Case {
    const char* what;
    void (*change)(s3m::Module&);
  };
  // Most values sit one step past their limit, such as volume 65 or tempo 31. Channel 8 is the
  // ninth, as channels count from 0.
  const Case cases[] = {
      {"order entry names no pattern", [](s3m::Module& m) { m.orders = {0, 1, 0xFF, 0xFF}; }},
      {"too few orders", [](s3m::Module& m) { m.orders = {0, 0xFF}; }},
      {"event on channel 8", [](s3m::Module& m) { m.patterns[0].rows[3][8].volume = 10; }},
      {"volume 65", [](s3m::Module& m) { m.patterns[0].rows[3][1].volume = 65; }},
      {"instrument 2 of 1", [](s3m::Module& m) { m.patterns[0].rows[3][1] = {0x40, 2, s3m::kNoVolume, 0, 0}; }},
      {"semitone 12", [](s3m::Module& m) { m.patterns[0].rows[3][1] = {0x4C, 1, s3m::kNoVolume, 0, 0}; }},
      {"tempo 31", [](s3m::Module& m) { m.patterns[0].rows[3][1] = {s3m::kNoNote, 0, s3m::kNoVolume, s3m::effect('T'), 31}; }},
      {"initial tempo 250", [](s3m::Module& m) { m.initial_tempo = 250; }},
      {"sample of 64,001 bytes", [](s3m::Module& m) { m.samples[0].data.assign(64001, 128); }},
      {"C4 speed 6991", [](s3m::Module& m) { m.samples[0].c4_speed = 6991; }},
      {"200 patterns", [](s3m::Module& m) { m.patterns.resize(200); }},
  };
  for (const Case& c : cases) {
    // A fresh module for every case keeps one broken rule from hiding the next.
    s3m::Module m = module_with(1, {0, 0xFF, 0xFF});
    c.change(m);
    EXPECT_FALSE(s3m::player_limit_problems(m).empty()) << c.what;
  }
}

TEST(PlayerLimits, PackedPatternsOver64KBAreRefused) {
  s3m::Module m = module_with(60, {0, 0xFF, 0xFF});
  for (auto& p : m.patterns)
    for (auto& row : p.rows)
      for (int c = 0; c < 8; ++c) row[c] = {0x40, 1, 30, s3m::effect('D'), 0x01};
  // 60 patterns of 64 rows of 8 six-byte events and a 0: 60 * (64 * 49 + 2) bytes.
  EXPECT_FALSE(s3m::player_limit_problems(m).empty());
  // At 3138 bytes a pattern, 60 patterns take 188,280 bytes, while 20 take 62,760 and fit below
  // 65,536. The order list still names pattern 0, so the shorter module is valid.
  m.patterns.resize(20);
  EXPECT_TRUE(s3m::player_limit_problems(m).empty());
}

}  // namespace
