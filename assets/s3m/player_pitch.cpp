/*
 * Computes a note's real playback rate by repeating the player's integer steps, truncation
 * included.
 */
#include "s3m/player_pitch.h"

namespace s3m {
namespace {

constexpr uint16_t kPeriods[12] = {1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 907};

}  // namespace

double played_rate_hz(uint8_t note, uint32_t c4_speed) {
  const int semitone = note & 0x0F;
  const int octave = note >> 4;
  // Note 0x40 at C4 speed 8363: p = 1712, period = 1712, f = 8362, control = 194, so 97 steps give
  // about 8354.9 Hz.
  const uint16_t p = static_cast<uint16_t>((kPeriods[semitone] * 16u) >> octave);
  const uint32_t period = (static_cast<uint32_t>(p) * 8363u) / c4_speed;
  if (period == 0) return 0.0;
  const uint32_t f = 14317056u / period;
  const uint16_t control = static_cast<uint16_t>(f * 100u / 4300u);
  return static_cast<double>(control >> 1) * 44100.0 / 512.0;
}

}  // namespace s3m
