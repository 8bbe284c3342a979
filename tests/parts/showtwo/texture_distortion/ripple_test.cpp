#include <gtest/gtest.h>

#include <cstring>

#include "parts/showtwo/texture_distortion/ripple_renderer.h"
#include "tests/parts/showtwo/texture_distortion/distortion_pc.h"

namespace {

using namespace texture_distortion;

// The ripple drawn on a PC in mode 13h from a numbered texture block.
struct RippleBench {
  RippleBench() : p(nullptr) {
    segment = p.pc->dos.reserve_image(0x1000);
    texture = distortion_test::numbered_texture();
    std::memcpy(p.pc->machine.ram(segment, 0), texture.data(), texture.size());
  }
  // The texel that screen pixel (32 + k, r) shows.
  std::uint8_t shown(int k, int r) const { return p.pixel(32 + k, r); }
  std::uint8_t texel(std::uint32_t offset) const { return texture[offset & 0xFFFF]; }
  distortion_test::DistortionPc p;
  std::uint16_t segment = 0;
  std::vector<std::uint8_t> texture;
};

TEST(Ripple, TextureWaveNamedEntries) {
  EXPECT_EQ(texture_wave[0], 64);
  EXPECT_EQ(texture_wave[64], 32);
  EXPECT_EQ(texture_wave[128], 0);
  EXPECT_EQ(texture_wave[192], 32);
  EXPECT_EQ(texture_wave[1], texture_wave[255]);
}

TEST(Ripple, FirstFrameRowZeroCarriesIntoTheNextPictureRow) {
  RippleBench b;
  RippleState s;
  render_texture(b.p.pc->machine, s, b.segment);
  // Row phase 0: h = 32, base 257 x 32: row 32 from column 32, then row 33.
  for (int k = 0; k < 256; ++k) {
    const std::uint32_t expected = k <= 223 ? 32 * 256 + 32 + k : 33 * 256 + (k - 224);
    ASSERT_EQ(b.shown(k, 0), b.texel(expected)) << k;
  }
  // Row r of a frame reads the wave at the frame's phase + r + r / 4.
  for (int r : {1, 3, 4, 7, 8, 199}) {
    const int h = texture_wave[static_cast<std::uint8_t>(r + r / 4)] >> 1;
    EXPECT_EQ(b.shown(0, r), b.texel(static_cast<std::uint32_t>(257 * h + 256 * r))) << r;
  }
  // The window only: columns 0..31 and 288..319 stay black.
  for (int r = 0; r < 200; ++r) {
    ASSERT_EQ(b.p.pixel(31, r), 0);
    ASSERT_EQ(b.p.pixel(288, r), 0);
  }
}

TEST(Ripple, TheWavesMoveFromFrameToFrame) {
  RippleBench b;
  RippleState s;
  for (int f = 1; f <= 20; ++f) {
    EXPECT_EQ(s.row_phase, static_cast<std::uint8_t>(-6 * (f - 1))) << f;
    EXPECT_EQ(s.column_phase, static_cast<std::uint8_t>(1 + 2 * (f - 1))) << f;
    EXPECT_EQ(s.ripple_amplitude, (f - 1) / 8) << f;
    render_texture(b.p.pc->machine, s, b.segment);
    // Up to frame 16 the column wave shifts nothing.
    bool straight = true;
    for (int k = 0; k < 256; ++k) straight = straight && s.column_offsets[static_cast<std::size_t>(k)] == k;
    EXPECT_EQ(straight, f <= 16) << f;
  }
}

TEST(Ripple, AmplitudeStopsAtExactly96) {
  RippleState s;
  s.ripple_amplitude = 95;
  s.amplitude_fraction = 0xE000;
  RippleBench b;
  render_texture(b.p.pc->machine, s, b.segment);
  EXPECT_EQ(s.ripple_amplitude, 96);
  EXPECT_EQ(s.amplitude_fraction, 0);
  render_texture(b.p.pc->machine, s, b.segment);
  EXPECT_EQ(s.ripple_amplitude, 96);
  EXPECT_EQ(s.amplitude_fraction, 0);
}

TEST(Ripple, TheLastRowAtFullShiftWrapsToTheTopOfThePicture) {
  RippleBench b;
  RippleState s;
  s.ripple_amplitude = 96;
  s.amplitude_fraction = 0;
  s.row_phase = 8;      // row 199 reads the wave at 8 + 199 + 49 = 0: h = 32
  s.column_phase = 0;   // columns 0..7 read the wave's 64: q = 48
  render_texture(b.p.pc->machine, s, b.segment);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(b.shown(k, 199), b.texel(static_cast<std::uint32_t>(5968 + k))) << k;
}

TEST(Ripple, ASegmentRunningPast1MBWrapsToTheBottomOfMemory) {
  // The segment's upper half lies beyond FFFFFh: offsets from 8000h on read
  // from linear address 0 up, as the real-mode address wraps.
  distortion_test::DistortionPc p(nullptr);
  pc::Machine& m = p.pc->machine;
  constexpr std::uint16_t kSegment = 0xF800;
  for (std::uint32_t i = 0; i < 0x8000; ++i) *m.ram(kSegment, static_cast<std::uint16_t>(i)) = static_cast<std::uint8_t>(i * 7 + 3);
  RippleState s;
  render_texture(m, s, kSegment);
  int wrapped = 0;
  for (int r = 0; r < 200; ++r) {
    const int h = texture_wave[static_cast<std::uint8_t>(r + r / 4)] >> 1;
    for (int k = 0; k < 256; ++k) {
      const auto source = static_cast<std::uint16_t>(257 * h + 256 * r + k);
      wrapped += source >= 0x8000;
      ASSERT_EQ(p.pixel(32 + k, r), *m.ram(kSegment, source)) << k << "," << r;
    }
  }
  EXPECT_GT(wrapped, 10000);
}

}  // namespace
