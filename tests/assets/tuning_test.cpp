/*
 * Checks the tuning against the rates the player's integer arithmetic really gives. The first test
 * pins played_rate_hz to hand-worked values; the second uses it to measure how far choose_tuning's
 * C4 speed and transpose leave each semitone from rate_for_pitch; the last compares tunings with
 * and without an explicit rate bound.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "music/tuning.h"
#include "s3m/module.h"
#include "s3m/player_pitch.h"

namespace {

TEST(PlayedRate, FollowsThePlayersTruncatingArithmetic) {
  // C-4 at 8363: period 1712, 14317056 / 1712 = 8362, * 100 / 4300 = 194; the
  // card steps (194 >> 1) / 512 samples per output sample at 44,100 Hz.
  EXPECT_DOUBLE_EQ(s3m::played_rate_hz(0x40, 8363), 97 * 44100.0 / 512.0);
  // C-5 halves the period: 856 -> 16725 -> 388.
  EXPECT_DOUBLE_EQ(s3m::played_rate_hz(0x50, 8363), 194 * 44100.0 / 512.0);
  // C-4 at C4 speed 8000: period 1789.
  EXPECT_DOUBLE_EQ(s3m::played_rate_hz(0x40, 8000), ((14317056 / 1789) * 100 / 4300 >> 1) * 44100.0 / 512.0);
}

TEST(Tuning, KeepsEveryNoteOfTheRangeWithinAFewCents) {
  for (auto [low, high] : {std::pair{16, 43}, {52, 81}, {40, 52}}) {
    const music::Tuning t = music::choose_tuning(low, high);
    EXPECT_GE(t.c4_speed, 6992u);
    EXPECT_LE(t.c4_speed, 32767u);
    // Whole octaves only, so a note keeps its name after the transpose.
    EXPECT_EQ(t.transpose % 12, 0);
    for (int p = low; p <= high; ++p) {
      const double played = s3m::played_rate_hz(s3m::note_byte(p + t.transpose), t.c4_speed);
      // 1200 cents make an octave, so a ratio of 2 gives 1200 and equal rates give 0.
      const double cents = 1200.0 * std::log2(played / music::rate_for_pitch(t, p));
      EXPECT_LT(std::fabs(cents), 8.0) << "pitch " << p;
      EXPECT_LE(played, 46100.0);
      EXPECT_GE(played, 7900.0);
    }
  }
}

TEST(Tuning, SmallerRateBoundLowersTheRates) {
  const music::Tuning wide = music::choose_tuning(40, 52);
  const music::Tuning bounded = music::choose_tuning(40, 52, 24000.0);
  EXPECT_LE(music::rate_for_pitch(bounded, 52), 24100.0);
  EXPECT_LT(music::rate_for_pitch(bounded, 46), music::rate_for_pitch(wide, 46));
}

}  // namespace
