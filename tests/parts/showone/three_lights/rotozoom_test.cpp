#include <gtest/gtest.h>

#include <vector>

#include "parts/showone/three_lights/rotozoom.h"
#include "tests/frame/port_recorder.h"
#include "tests/parts/showone/three_lights/mode_256x240_pc.h"

namespace {

using three_lights::RotozoomSteps;

// A picture whose every byte tells its offset apart from its neighbours'.
std::vector<std::uint8_t> marked_picture() {
  std::vector<std::uint8_t> p(three_lights::kPictureBytes);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 0x9E37u >> 7) ^ (i >> 8) ^ i);
  return p;
}

TEST(Rotozoom, StepsFollowTwoCosinesAnEighthOfATurnApart) {
  struct Case {
    std::uint16_t angle;
    std::int16_t s_rounded, t_rounded;  // s + 80h, t + 80h
  };
  const Case cases[] = {{0, 1408, 746}, {64, 384, 22}, {128, -640, 22}, {192, 384, 746}};
  for (const Case& c : cases) {
    const RotozoomSteps st = three_lights::rotozoom_steps(c.angle);
    EXPECT_EQ(st.s + 128, c.s_rounded) << c.angle;
    EXPECT_EQ(st.t + 128, c.t_rounded) << c.angle;
  }
}

TEST(Rotozoom, EveryBlockSamplesThePictureAtItsStepsFromTheOrigin) {
  three_lights_test::Mode256x240Pc pc;
  const std::vector<std::uint8_t> picture = marked_picture();
  const three_lights::Picture view(picture.data(), picture.size());
  // The other page is marked, and must stay so.
  pc.machine().fill32(0xA000, 0x3C00, 0xEEEEEEEE, 0x3C00 / 4);
  for (std::uint16_t angle : {0, 64, 79, 128, 200, 248}) {
    const RotozoomSteps st = three_lights::rotozoom_steps(angle);
    three_lights::draw_rotozoom(pc.machine(), {0xA000, 0}, view, st);
    const std::uint32_t s = static_cast<std::uint16_t>(st.s + 128);
    const std::uint32_t t = static_cast<std::uint16_t>(st.t + 128);
    const std::uint32_t k = t << 16 | s;
    for (int r = 0; r < 120; ++r) {
      // Row pair r starts at (u, v) = (s' + r t', t' - r s'), 16 bits each;
      // block c is c + 1 steps of -(t' s') in one 32-bit value, so a borrow
      // out of u lowers v by one more.
      const std::uint32_t start = static_cast<std::uint32_t>(static_cast<std::uint16_t>(t - r * s)) << 16 |
                                  static_cast<std::uint16_t>(s + r * t);
      for (int c = 0; c < 64; ++c) {
        const std::uint32_t p = start - static_cast<std::uint32_t>(c + 1) * k;
        const auto offset = static_cast<std::uint16_t>((p >> 16 & 0xFF00) + (p >> 8 & 0xFF) + 0x3BB0);
        for (int y : {2 * r, 2 * r + 1})
          for (int x = 4 * c; x < 4 * c + 4; ++x)
            ASSERT_EQ(pc.pixel(0, x, y), picture[offset]) << "angle " << angle << " block " << c << "," << r;
      }
    }
    EXPECT_EQ(pc.pixel(0, 0, 0), picture[0x3BB0]) << "the top-left block at angle " << angle;
  }
  for (std::uint16_t b = 0; b < 0x3C00; ++b)
    for (int plane = 0; plane < 4; ++plane) ASSERT_EQ(pc.vga().plane_byte(plane, 0x3C00 + b), 0xEE);
}

TEST(Rotozoom, EveryPageIsTheByteStoresOneAtATime) {
  // Pages anywhere in the segment, one wrapping round its end: the frame
  // against each block's byte and the byte below it stored one write8() at
  // a time, the same moments, over all of video memory.
  three_lights_test::Mode256x240Pc drawn_pc, stored_pc;
  const std::vector<std::uint8_t> picture = marked_picture();
  const three_lights::Picture view(picture.data(), picture.size());
  std::uint16_t angle = 0;
  for (std::uint16_t page : {0x0000, 0x3C00, 0x1E00, 0xF000}) {
    const RotozoomSteps st = three_lights::rotozoom_steps(angle);
    three_lights::draw_rotozoom(drawn_pc.machine(), {0xA000, page}, view, st);
    pc::Machine& m = stored_pc.machine();
    m.out16(0x3C4, 0x0F02);
    for (int r = 0; r < 120; ++r)
      for (int c = 0; c < 64; ++c) {
        const std::uint8_t texel = picture[three_lights::rotozoom_sample_offset(st, r, c)];
        const auto at = static_cast<std::uint16_t>(page + 128 * r + c);
        m.write8(0xA000, at, texel);
        m.write8(0xA000, static_cast<std::uint16_t>(at + 64), texel);
      }
    angle = static_cast<std::uint16_t>(angle + 37);
    EXPECT_EQ(drawn_pc.machine().now(), m.now());
    for (std::uint32_t b = 0; b < 0x10000; ++b)
      for (int plane = 0; plane < 4; ++plane)
        ASSERT_EQ(drawn_pc.vga().plane_byte(plane, static_cast<std::uint16_t>(b)),
                  stored_pc.vga().plane_byte(plane, static_cast<std::uint16_t>(b)))
            << "page " << page << ", plane " << plane << ", byte " << b;
  }
}

TEST(Rotozoom, ABorrowOutOfTheColumnLowersTheRow) {
  // At angle 128 s' = -640 (FD80h) and t' = 22: after 24 steps from
  // (u, v) = (FD80h, 0016h) the row half has taken 23 borrows, so block 23
  // of the top row shows offset 38E9h, not the 39E9h that separate 16-bit
  // counters would give.
  EXPECT_EQ(three_lights::rotozoom_sample_offset(three_lights::rotozoom_steps(128), 0, 23), 0x38E9);
  EXPECT_EQ(three_lights::rotozoom_sample_offset(three_lights::rotozoom_steps(77), 0, 0), 0x3BB0);
}

TEST(Rotozoom, FrameSetsTheMaskOnceWritesEveryByteAndAdvancesTheAngle) {
  three_lights_test::Mode256x240Pc pc;
  frame_test::PortRecorder recorder(pc.machine(), pc.pc->vga, 0x3C0, 0x20);
  const std::vector<std::uint8_t> picture = marked_picture();
  std::uint16_t angle = 255;
  const pc::Picos before = pc.machine().now();
  three_lights::rotozoom_frame(pc.machine(), {0xA000, 0x3C00}, three_lights::Picture(picture.data(), picture.size()),
                               angle);
  EXPECT_EQ(angle, 0);
  ASSERT_EQ(recorder.writes.size(), 2u);
  EXPECT_EQ(recorder.writes[1].value, 0x0F);
  // 7680 blocks, two byte stores each, and the one port word.
  EXPECT_EQ(pc.machine().now() - before, pc::kPortAccessCost + 2 * 7680 * pc::kVideoMemoryCost);
}

}  // namespace
