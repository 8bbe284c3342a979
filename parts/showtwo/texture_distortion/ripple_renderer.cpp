/*
 * Draws one rippled frame by giving each pixel a source offset that is the sum of a row term and a
 * column term. The column terms are worked out once a frame and reused for all 200 rows. Both
 * phases and the amplitude live in the state and move on only after use, so each frame continues
 * where the last one stopped.
 */
#include "parts/showtwo/texture_distortion/ripple_renderer.h"

#include "frame/vga/ports.h"

namespace texture_distortion {

void patch_column_offsets(RippleState& s) {
  for (int k = 0; k < kWindowColumns; ++k) {
    const std::uint8_t w = texture_wave[static_cast<std::uint8_t>(s.column_phase + k)];
    // At full amplitude the largest shift is 64 * 96 / 128 = 48.
    const auto q = static_cast<std::uint16_t>(w * s.ripple_amplitude / kAmplitudeDivisor);
    // Adding 257 moves one texture row down and one texel right, hence the diagonal.
    s.column_offsets[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(257 * q + k);
  }
}

void render_texture(pc::Machine& m, RippleState& s, std::uint16_t texture_segment) {
  patch_column_offsets(s);
  m.memory().read_segment(pc::linear(texture_segment, 0), [&](auto texel) {
    std::array<std::uint8_t, kWindowColumns> row;
    std::uint16_t row_start = kWindowLeft;
    for (int r = 0; r < kWindowRows; ++r) {
      const std::uint16_t h = texture_wave[s.row_phase] >> 1;
      const auto base = static_cast<std::uint16_t>(257 * h + 256 * r);  // the byte in both halves of a word
#pragma GCC unroll 8
      for (std::size_t k = 0; k < row.size(); ++k) row[k] = texel(static_cast<std::uint16_t>(base + s.column_offsets[k]));
      m.write8_run(frame::vga::port::kVideoSegment, row_start, row.data(), kWindowColumns);
      row_start = static_cast<std::uint16_t>(row_start + 320);
      // The row phase moves 1.25 a row; 200 rows make 250, so the wave starts 6 steps earlier each
      // frame.
      const std::uint32_t sum = std::uint32_t{s.row_phase_fraction} + 0x4000;
      s.row_phase_fraction = static_cast<std::uint16_t>(sum);
      s.row_phase = static_cast<std::uint8_t>(s.row_phase + 1 + (sum >> 16));
    }
  });
  s.column_phase = static_cast<std::uint8_t>(s.column_phase + 2);
  // The amplitude grows by one every 8 frames, reaching 96 after 768; steps of at most one cannot
  // jump over the equality test.
  if (s.ripple_amplitude != kFullAmplitude) {
    const std::uint32_t sum = std::uint32_t{s.amplitude_fraction} + 0x2000;
    s.amplitude_fraction = static_cast<std::uint16_t>(sum);
    s.ripple_amplitude = static_cast<std::uint8_t>(s.ripple_amplitude + (sum >> 16));
  }
}

}  // namespace texture_distortion
