#include <gtest/gtest.h>

#include <cmath>

#include "synth/dsp_math.h"
#include "synth/drums.h"
#include "synth/pluck.h"
#include "synth/signal.h"
#include "synth/tone.h"

namespace {

TEST(DspMath, MatchesTheLibraryFunctionsClosely) {
  for (double t = -3.0; t < 3.0; t += 0.0137) EXPECT_NEAR(synth::sine(t), std::sin(2 * synth::kPi * t), 1e-12);
  for (double x = -20.0; x < 20.0; x += 0.31) EXPECT_NEAR(synth::expo(x) / std::exp(x), 1.0, 1e-12);
  for (double x = 0.001; x < 1000.0; x *= 1.7) EXPECT_NEAR(synth::log_e(x), std::log(x), 1e-12);
  EXPECT_NEAR(synth::pitch_hz(57), 440.0, 1e-9);
  EXPECT_NEAR(synth::pitch_hz(48), 261.6255653, 1e-6);
}

TEST(Signal, EightBitConversionCentresOn128AndClips) {
  const std::vector<uint8_t> u = synth::to_unsigned8({0.0, 1.0, -1.0, 2.0, -2.0, 0.5});
  EXPECT_EQ(u, (std::vector<uint8_t>{128, 255, 1, 255, 1, 192}));
}

synth::ToneRecipe looping_pad() {
  synth::ToneRecipe s;
  s.rate = 20000;
  s.pitch_hz = 110;
  s.oscillators = {{synth::Wave::kSaw, 0, -9, 1, true}, {synth::Wave::kSaw, 7, 8, 1, true}};
  s.loop = true;
  s.attack_s = 0.2;
  s.loop_s = 0.5;
  s.cutoff_start_hz = 6000;
  s.cutoff_end_hz = 1500;
  s.sustain = 0.7;
  return s;
}

TEST(Tone, LoopJoinsWithoutASeam) {
  // The card plays a loop up to the last byte and goes on at the loop start,
  // so the last byte must be the loop's own continuation: equal to the byte
  // at the loop start, with the whole loop one exact period of the sound.
  const synth::Tone t = synth::render_tone(looping_pad());
  ASSERT_EQ(t.loop_begin, 4000u);
  ASSERT_EQ(t.data.size(), 4000u + 10000u + 1u);
  const auto u = synth::to_unsigned8(t.data);
  EXPECT_EQ(u.back(), u[t.loop_begin]);
  // Within the loop the sound does not jump: the step across the seam is no
  // larger than the largest step inside the loop.
  double largest = 0;
  for (size_t i = t.loop_begin + 1; i < t.data.size(); ++i) largest = std::fmax(largest, std::fabs(t.data[i] - t.data[i - 1]));
  EXPECT_LE(std::fabs(t.data[t.loop_begin + 1] - t.data[t.data.size() - 1]), largest);
  EXPECT_NEAR(synth::peak(t.data), 1.0, 1e-9);
}

TEST(Tone, OneShotsDecayToSilence) {
  synth::ToneRecipe s = looping_pad();
  s.loop = false;
  s.length_s = 0.4;
  s.decay_s = 0.3;
  const synth::Tone t = synth::render_tone(s);
  EXPECT_EQ(t.data.size(), 8000u);
  EXPECT_NEAR(t.data.back(), 0.0, 1e-12);
  for (const synth::Signal& hit : {synth::kick({}, 22050), synth::snare({}, 22050), synth::hat({}, 44100),
                                   synth::pluck({}, 22050), synth::fm_tone({}, 22050)}) {
    EXPECT_GT(synth::peak(hit), 0.95);  // normalised, then faded in over a millisecond or two
    EXPECT_LE(synth::peak(hit), 1.0);
    EXPECT_LT(std::fabs(hit.back()), 1e-3);
  }
}

TEST(Synth, SameSpecSameSound) {
  EXPECT_EQ(synth::render_tone(looping_pad()).data, synth::render_tone(looping_pad()).data);
  EXPECT_EQ(synth::snare({}, 22050), synth::snare({}, 22050));
  synth::SnareRecipe other;
  other.seed = 24;
  EXPECT_NE(synth::snare({}, 22050), synth::snare(other, 22050));
}

}  // namespace
