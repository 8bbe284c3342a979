#pragma once
#include <array>
#include <cstdint>

#include "platform/core/machine.h"

// The texture distortion's ripple: each frame draws the 256 x 200 window at
// screen columns 32..287 of mode_13h from the 256 x 256 texture, every sample
// moved along the picture's main diagonal by a row wave and a column wave.
namespace texture_distortion {

// 32 + 32 cos(2 pi i / 256), rounded: 0..64, indexed by an angle_256.
extern const std::array<std::uint8_t, 256> texture_wave;

inline constexpr int kWindowLeft = 32;
inline constexpr int kWindowColumns = 256;
inline constexpr int kWindowRows = 200;
inline constexpr std::uint8_t kFullAmplitude = 96;
inline constexpr std::uint8_t kAmplitudeDivisor = 128;

struct RippleState {
  std::uint8_t column_phase = 1;
  std::uint8_t ripple_amplitude = 0;
  std::uint16_t amplitude_fraction = 0;
  std::uint8_t row_phase = 0;
  std::uint16_t row_phase_fraction = 0;
  // The frame's source displacement of each window column: the drawing of a
  // row is 256 fixed copy steps, (base + column_offsets[k]) to (row start + k).
  std::array<std::uint16_t, kWindowColumns> column_offsets{};
};

// Fills the column offsets from the column phase and amplitude:
// 257 q_k + k with q_k = wave[(phase + k) mod 256] x amplitude div 128.
void patch_column_offsets(RippleState& s);

// Draws the window from the texture in conventional memory at
// `texture_segment` (offsets wrap at 64 KB), advancing the row phase row by
// row, then the column phase and the amplitude.
void render_texture(pc::Machine& m, RippleState& s, std::uint16_t texture_segment);

}  // namespace texture_distortion
