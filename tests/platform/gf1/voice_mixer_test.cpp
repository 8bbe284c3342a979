// The voice engine on its own: no ports, no clock.
#include "platform/gf1/voice_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace pc::gf1 {
namespace {

// Positions are in 1/512 of a sample, so at(101.5) is 51,968. The halves and quarters used below
// convert exactly, which lets the tests compare positions for equality.
constexpr std::uint32_t at(double samples) { return static_cast<std::uint32_t>(samples * 512); }

// The 32 voices are made up front and the vector never grows, so the references handed out by
// voice() and set_up() stay valid while mix() moves the voices behind them.
struct Bench {
  SampleMemory memory;
  std::vector<Voice> voices = std::vector<Voice>(32);
  VoiceMixer mixer;

  Voice& voice(int n = 0) { return voices[static_cast<std::size_t>(n)]; }
  void fill(std::uint32_t from, std::uint32_t count, std::int8_t value) {
    for (std::uint32_t a = from; a < from + count; ++a) memory.write(a, static_cast<std::uint8_t>(value));
  }
  // A running voice over [start, end) with the given mode bits.
  Voice& set_up(int n, std::uint8_t mode, std::uint32_t start, std::uint32_t end, std::uint32_t position,
                std::uint16_t fc, std::uint16_t volume = 0xFFF0) {
    Voice& v = voice(n);
    v.control = mode;
    v.loop_start = start;
    v.loop_end = end;
    v.position = position;
    v.frequency = fc;
    // Volume goes through its setter because gain_left and gain_right follow from it. The pan is
    // left alone, so these voices sit at the centre they start with.
    v.set_volume(volume);
    return v;
  }
  std::vector<std::int16_t> mix(std::size_t frames, int count = 14) {
    // Left and right alternate: frame n is out[2n] and out[2n + 1]. With the default count, voices
    // 14 to 31 take no part.
    std::vector<std::int16_t> out(2 * frames);
    mixer.mix(memory, voices.data(), count, out.data(), frames, true);
    return out;
  }
};

TEST(VolumeLaw, WordsGiveThePiecewiseLinearGainsMeasuredInTheOutput) {
  struct Case {
    std::uint16_t word;
    double gain;
  };
  // The top four bits are an exponent e and the next eight a mantissa m; the gain is (256 + m) /
  // 512 x 2^(e - 15). EF00h has e = 14 and m = 240: 496 / 1024 = 0.484375. The last four bits do
  // not count. With e and m both zero the gain is exactly 0 instead of the formula's 256 / 2^24,
  // so 000Fh is silent and 0010h is not.
  const Case cases[] = {
      {0xB000, 1.0 / 32}, {0xEF00, 0.484375}, {0xF800, 0.75},   {0xFFF0, 511.0 / 512},
      {0x0000, 0.0},      {0x000F, 0.0},      {0x0010, 257.0 / (1 << 24)}, {0x0E00, 480.0 / (1 << 24)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    EXPECT_DOUBLE_EQ(volume_gain(c.word) / double(1 << kGainBits), c.gain);

    Bench b;
    b.fill(0, 4096, 64);  // a steady level of half scale
    b.set_up(0, control::kLoop, 0, at(4000), 0, 1024, c.word);
    const auto out = b.mix(64);
    const double expected = 64 * 256 * c.gain;  // centre pan passes at unity
    // These are the two sides of frame 50, well inside the 4,096 filled bytes. The level is
    // steady, so interpolation cannot change it and only the gain is measured.
    EXPECT_NEAR(out[100], expected, 1.0);
    EXPECT_EQ(out[100], out[101]);
  }
}

TEST(VoiceMixer, InterpolatesLinearlyByTheNineBitFraction) {
  struct Case {
    std::int8_t a, b;
    std::uint32_t fraction;
    double expected;  // in 8-bit sample steps
  };
  const Case cases[] = {
      {10, 20, 0, 10},        {10, 20, 256, 15},       {10, 20, 128, 12.5},      {10, 20, 511, 10 + 10 * 511 / 512.0},
      {-128, 127, 256, -0.5}, {127, -128, 256, -0.5},  {-100, -100, 300, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.a} << " " << int{c.b} << " @" << c.fraction);
    Bench b;
    b.memory.write(100, static_cast<std::uint8_t>(c.a));
    b.memory.write(101, static_cast<std::uint8_t>(c.b));
    b.set_up(0, 0, 0, at(1000), (100u << 9) | c.fraction, 0, 0xF000);  // gain 1/2, standing still
    const auto out = b.mix(1);
    // One 8-bit step is 256 output units, halved by the gain. Only fraction 511 gives a value that
    // is not whole: 2557.5, which must come out as 2557.
    EXPECT_EQ(out[0], static_cast<std::int16_t>(std::floor(c.expected * 256 * 0.5)));
  }
}

TEST(VoiceMixer, InterpolationAtTheLastAddressUsesAddressZero) {
  Bench b;
  b.memory.write(0xFFFFF, 0);
  b.memory.write(0, 100);
  b.set_up(0, 0, 0, kPositionMask, (0xFFFFFu << 9) | 256, 0, 0xF000);
  // Halfway between 0 at FFFFFh and 100 at address 0 is 50, and each step is worth 256 x 1/2 = 128
  // units.
  EXPECT_EQ(b.mix(1)[0], 50 * 128);
}

TEST(VoiceMixer, BoundariesFollowTheVoiceMode) {
  using namespace control;
  struct Case {
    const char* what;
    std::uint8_t mode;
    double start, end, position;
    std::uint16_t fc;
    std::size_t frames;
    double expected_position;
    std::uint8_t expected_control;
  };
  // Frequency / 1024 is the step in samples per frame. The end is outside the loop: 199 + 1
  // becomes 100. Overshoot is kept, modulo the loop's length: 198 + 3.5 = 201.5 becomes 101.5, and
  // 100 + 10 in a loop of 4 becomes 102. A bidirectional voice at 198 goes 199, 200, 199, 198,
  // 197. A one-shot is held at the boundary it reaches.
  const Case cases[] = {
      {"loop goes on at its start", kLoop, 100, 200, 190, 1024, 15, 105, kLoop},
      {"loop keeps the overshoot", kLoop, 100, 200, 198, 3584, 1, 101.5, kLoop},
      {"loop shorter than a step", kLoop, 100, 104, 100, 10240, 1, 102, kLoop},
      {"reaching the end exactly wraps", kLoop, 100, 200, 199, 1024, 1, 100, kLoop},
      {"one-shot stops at its end", 0, 100, 200, 190, 1024, 20, 200, kStopped},
      {"one-shot with interrupt", kIrqEnable, 100, 200, 199.5, 1024, 1, 200, kIrqEnable | kStopped | kIrqPending},
      {"bidirectional turns round", kLoop | kBidirectional, 100, 200, 198, 1024, 5, 197,
       kLoop | kBidirectional | kDecreasing},
      {"bidirectional turns back up", kLoop | kBidirectional | kDecreasing, 100, 200, 102, 1024, 5, 103,
       kLoop | kBidirectional},
      {"decreasing loop wraps to its end", kLoop | kDecreasing, 100, 200, 105, 1024, 10, 195, kLoop | kDecreasing},
      {"decreasing one-shot stops at its start", kDecreasing, 100, 200, 103, 1024, 10, 100, kDecreasing | kStopped},
      {"decreasing one-shot standing at its start stops", kDecreasing | kIrqEnable, 100, 200, 100, 0, 1, 100,
       kDecreasing | kIrqEnable | kStopped | kIrqPending},
      {"bit 0 of the frequency is ignored", kLoop, 0, 1000, 0, 1025, 512, 512, kLoop},
      {"frequency 0 stands still", kLoop, 0, 1000, 10.25, 0, 100, 10.25, kLoop},
      {"empty loop sits at its start", kLoop, 300, 300, 300, 1024, 3, 300, kLoop},
      {"a stopped voice does not move", kLoop | kStop, 0, 1000, 10, 1024, 100, 10, kLoop | kStop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b;
    Voice& v = b.set_up(0, c.mode, at(c.start), at(c.end), at(c.position), c.fc);
    b.mix(c.frames);
    // mix() updates the voice in place, so v holds the state after the last frame. Control is
    // compared whole, which also catches an interrupt flag or a direction bit that should not have
    // changed.
    EXPECT_EQ(v.position, at(c.expected_position));
    EXPECT_EQ(v.control, c.expected_control);
  }
}

TEST(VoiceMixer, PositionsAdvanceExactlyInFixedPointOverManyLoops) {
  // FC 194 steps 97/512 of a sample per frame; over a loop of 64 samples the
  // 20.9 position after n frames is exactly (n x 97) mod (64 x 512).
  Bench b;
  Voice& v = b.set_up(0, control::kLoop, at(1000), at(1064), at(1000), 194);
  b.mix(100'000);
  // 9,700,000 mod 32,768 is 672, or 1.3125 samples into the loop. Dropping the overshoot at any
  // wrap would shift this result.
  EXPECT_EQ(v.position, at(1000) + (100'000u * 97) % (64 * 512));
}

TEST(VoiceMixer, OneShotIsSilentAfterItsEnd) {
  Bench b;
  // The sound continues in memory beyond the end at 200, so silence from frame 50 on can only come
  // from the voice stopping.
  b.fill(0, 300, 100);
  b.set_up(0, 0, 0, at(200), at(150), 1024);
  const auto out = b.mix(100);
  // The level is 100 x 256 x 511/512 = 25,550.
  EXPECT_GT(out[2 * 49], 25000);  // frame 49 plays sample 199
  for (std::size_t n = 50; n < 100; ++n) ASSERT_EQ(out[2 * n], 0) << n;
}

// At centre both sides pass at 1, so the squares add up to 2; panned hard, the one side left has a
// gain of about 1.414. The tolerance covers the rounding of integer gains.
TEST(VoiceMixer, PanIsConstantPowerWithSevenAsExactCentre) {
  for (std::uint8_t p = 0; p < 16; ++p) {
    Voice v;
    v.set_volume(0xFFF0);
    v.set_pan(p);
    const double l = v.gain_left / double(volume_gain(0xFFF0));
    const double r = v.gain_right / double(volume_gain(0xFFF0));
    EXPECT_NEAR(l * l + r * r, 2.0, 1e-4) << int{p};
  }
  // No pan is set here, so this also fixes where a new voice starts.
  Voice centre;
  centre.set_volume(0xFFF0);
  EXPECT_EQ(centre.gain_left, centre.gain_right);
  EXPECT_EQ(centre.gain_left, volume_gain(0xFFF0));
  Voice hard_left;
  hard_left.set_volume(0xFFF0);
  hard_left.set_pan(0);
  EXPECT_EQ(hard_left.gain_right, 0u);
  Voice hard_right;
  hard_right.set_volume(0xFFF0);
  hard_right.set_pan(15);
  EXPECT_EQ(hard_right.gain_left, 0u);
  for (std::size_t p = 1; p < 16; ++p) {
    EXPECT_LT(kPanLeft[p], kPanLeft[p - 1]);
    EXPECT_GT(kPanRight[p], kPanRight[p - 1]);
  }
}

TEST(VoiceMixer, FullScaleVoiceReachesFullScaleAndTheSumSaturates) {
  struct Case {
    std::int8_t level;
    int voices;
    int expected;
  };
  // One voice at -128 gives -32,768 x 511/512 = -32,704. Two at 64 add up to 32,704 and still fit;
  // three at 127 would pass 97,000 and must clamp at 32,767 instead of wrapping to a negative
  // sample.
  const Case cases[] = {
      {127, 1, 32447}, {-128, 1, -32704}, {127, 3, 32767}, {-128, 3, -32768}, {64, 2, 32704},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.level} << " x" << c.voices);
    Bench b;
    b.fill(0, 1000, c.level);
    for (int i = 0; i < c.voices; ++i) b.set_up(i, control::kLoop, 0, at(900), at(10 * i), 1024);
    // 20 output samples: the last 20 % 8 are converted one at a time.
    const auto out = b.mix(10);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], c.expected, 1) << i;
  }
}

TEST(VoiceMixer, OnlyTheActiveVoicesAreMixed) {
  Bench b;
  b.fill(0, 1000, 50);
  b.set_up(14, control::kLoop, 0, at(900), 0, 1024);
  // Voice 14 is the fifteenth, so a count of 14 neither plays nor moves it; the later call with 15
  // starts it from position 0.
  EXPECT_EQ(b.mix(4, 14)[0], 0);
  EXPECT_EQ(b.voice(14).position, 0u);
  EXPECT_NE(b.mix(4, 15)[0], 0);
}

TEST(VoiceMixer, SilentOutputStillAdvancesTheVoices) {
  Bench b;
  b.fill(0, 1000, 50);
  Voice& v = b.set_up(0, 0, 0, at(100), 0, 1024);
  // Filled with 7 beforehand, so the zeros at both ends show that silence was written and the
  // buffer not merely skipped.
  std::vector<std::int16_t> out(2 * 200, 7);
  b.mixer.mix(b.memory, b.voices.data(), 14, out.data(), 200, false);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[399], 0);
  // The voice covers 100 samples in the first half of the 200 frames and must have stopped there,
  // as if it had been heard.
  EXPECT_EQ(v.position, at(100));
  EXPECT_EQ(v.control, control::kStopped);
}

TEST(VoiceMixer, SixteenBitVoicesReadWordsWithinTheirBank) {
  Bench b;
  // Word 40005h lives at byte 4000Ah (bits 19-18 kept, bits 16-0 shifted up).
  b.memory.write(0x4000A, 0x00);
  // Words are stored low byte first, so these are 4000h and 2000h. Their mean, 3000h, is already
  // at 16-bit scale and is halved to 1800h.
  b.memory.write(0x4000B, 0x40);
  b.memory.write(0x4000C, 0x00);
  b.memory.write(0x4000D, 0x20);
  b.set_up(0, control::kSixteenBit, 0, kPositionMask, (0x40005u << 9) | 256, 0, 0xF000);
  EXPECT_EQ(b.mix(1)[0], (0x4000 + 0x2000) / 2 / 2);  // mean of the two words at gain 1/2
}

// The eight-frames-at-a-time loop gives the same frames as the plain one and
// leaves the voices in the same state: every mode, both directions, pitches
// from standing still to the fastest, gains and pans of every size, runs of
// every length, samples at the very top of memory and full-scale bytes.
TEST(VoiceMixer, TheAvx2LoopMatchesThePlainLoopToTheBit) {
  if (!VoiceMixer::avx2_supported()) GTEST_SKIP() << "no AVX2 on this processor";
  // The fixed seed makes a failing round number repeatable with the same standard library.
  std::mt19937 rng(20261218);
  auto pick = [&rng](std::uint32_t lo, std::uint32_t hi) {
    return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng);
  };
  SampleMemory memory;
  for (std::uint32_t a = 0; a < SampleMemory::kSize; ++a) {
    const std::uint32_t r = pick(0, 9);
    // About one byte in ten is -128 and one in ten 127, beyond what chance gives, so neighbours
    // often differ by the full range and strain the interpolation.
    memory.write(a, static_cast<std::uint8_t>(r == 0 ? 0x80 : r == 1 ? 0x7F : pick(0, 255)));
  }
  const std::uint8_t modes[] = {control::kLoop,
                                control::kLoop | control::kBidirectional,
                                0,
                                control::kLoop | control::kDecreasing,
                                control::kLoop | control::kBidirectional | control::kDecreasing,
                                control::kDecreasing,
                                control::kLoop | control::kIrqEnable};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::vector<Voice> voices(32);
    for (Voice& v : voices) {
      const bool top = pick(0, 3) == 0;  // near the end of memory
      const std::uint32_t start = top ? pick(0xFF000, 0xFFFF0) : pick(0, 0xF0000);
      // At the top, start is at most FFFF0h, so at least 15 samples remain and the range is never
      // empty. The end stays within FFFFFh in both cases.
      const std::uint32_t length = pick(1, top ? 0xFFFFF - start : 60000);
      v.control = modes[pick(0, std::size(modes) - 1)];
      v.loop_start = start << kFractionBits;
      // The end also gets a fraction in steps of 32/512, at most 480, so it stays below the next
      // whole sample.
      v.loop_end = (start + length) << kFractionBits | (pick(0, 15) << 5);
      v.position = v.loop_start + pick(0, (length << kFractionBits) - 1);
      v.frequency = static_cast<std::uint16_t>(pick(0, 3) == 0 ? pick(0, 0xFFFF) : pick(0, 4000));
      v.set_volume(static_cast<std::uint16_t>(pick(0, 7) == 0 ? 0xFFF0 : pick(0, 0xFFFF)));
      v.set_pan(static_cast<std::uint8_t>(pick(0, 15)));
    }
    const int count = static_cast<int>(pick(14, 32));
    const std::size_t frames = pick(1, 2000);
    // Mixing changes the voices, so each loop needs its own copy of the same starting state.
    std::vector<Voice> plain_voices = voices;
    std::vector<std::int16_t> plain(2 * frames), wide(2 * frames);
    VoiceMixer mixer;
    VoiceMixer::use_avx2(false);
    mixer.mix(memory, plain_voices.data(), count, plain.data(), frames, true);
    // The switch belongs to the class, not to this mixer. Its result is checked because, if it
    // stayed off, the plain loop would be compared with itself.
    ASSERT_TRUE(VoiceMixer::use_avx2(true));
    mixer.mix(memory, voices.data(), count, wide.data(), frames, true);
    ASSERT_EQ(plain, wide);
    // All 32 are compared, not just the first count, so neither loop may disturb an inactive
    // voice.
    for (int n = 0; n < 32; ++n) {
      SCOPED_TRACE(n);
      const Voice& p = plain_voices[static_cast<std::size_t>(n)];
      const Voice& w = voices[static_cast<std::size_t>(n)];
      EXPECT_EQ(p.position, w.position);
      EXPECT_EQ(p.control, w.control);
    }
  }
}

}  // namespace
}  // namespace pc::gf1
