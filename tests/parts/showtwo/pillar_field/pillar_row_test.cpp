#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "parts/showtwo/pillar_field/pillar_row.h"
#include "tests/parts/showtwo/pillar_field/mode_13h_pc.h"

namespace {

using namespace pillar_field;
using pillar_field_test::Mode13hPc;

TEST(FpuSine1024, NearestIntegerOfTheScaledSineForEveryAngle) {
  x87::Fpu fpu;
  for (std::uint16_t a = 0; a < 1024; ++a)
    ASSERT_EQ(fpu_sine_1024(fpu, a), std::lround(65535.0 * std::sin(2.0 * std::numbers::pi * a / 1024.0))) << a;
  const std::pair<std::uint16_t, std::int32_t> named[] = {
      {0, 0}, {4, 1608}, {256, 65535}, {512, 0}, {756, -65357}, {768, -65535}, {1023, -402}};
  for (auto [a, v] : named) EXPECT_EQ(fpu_sine_1024(fpu, a), v) << a;
  EXPECT_EQ(fpu.depth(), 0);  // the stack is balanced after each evaluation
}

TEST(UpdateSway, ThresholdsOfTheCounter) {
  PillarRow row;
  update_sway(row, 2101);  // above 2100: nothing
  EXPECT_EQ(row.sway_angle, 0);
  row.sway_angle = 4;
  update_sway(row, 2100);  // the angle steps, the offset follows, the centre stays
  EXPECT_EQ(row.sway_value, 1608);
  EXPECT_EQ(row.sway_angle, 8);
  EXPECT_EQ(row.sway_offset, 3);
  EXPECT_EQ(row.row_centre, 160);
  row.sway_angle = 4;
  update_sway(row, 1401);
  EXPECT_EQ(row.row_centre, 160);
  row.sway_angle = 4;
  update_sway(row, 1400);  // at 1400 the centre swings with the sine
  EXPECT_EQ(row.row_centre, 154);
  row.sway_angle = 756;
  update_sway(row, 1);
  EXPECT_EQ(row.sway_value, -65357);
  EXPECT_EQ(row.sway_offset, -128);
  EXPECT_EQ(row.row_centre, 416);
  row.sway_angle = 1020;
  update_sway(row, 1);
  EXPECT_EQ(row.sway_angle, 0);  // the angle wraps at 1024
  row.sway_angle = 256;
  update_sway(row, 1);
  EXPECT_EQ(row.sway_offset, 127);
  EXPECT_EQ(row.row_centre, -95);
}

TEST(ProjectPillarPoints, PerspectiveRoundedHalfUpAroundTheCentre) {
  PillarRow row;
  row.points.fill({0, 0});
  const struct {
    PillarPoint p;
    std::int16_t offset, centre, screen_x;
  } cases[] = {
      {{150, 0}, 0, 160, 255},     // 256 * 150 / 406 = 94.58
      {{1, 106}, 0, 160, 161},     // 256 / 512 = 0.5 rounds up
      {{-1, 106}, 0, 160, 160},    // -0.5 rounds up to 0
      {{150, -398}, 0, 160, 4960}, // z + 406 = 8: 4800 off the centre, far off the screen
      {{-150, -398}, 0, 160, -4640},
      {{150, 300}, 127, 416, 416 + 100},  // 256 * 277 / 706 = 100.44
  };
  for (const auto& c : cases) {
    row.points[0] = c.p;
    row.sway_offset = c.offset;
    row.row_centre = c.centre;
    project_pillar_points(row);
    EXPECT_EQ(row.projected[0].screen_x, c.screen_x) << c.p.x << "," << c.p.z;
    EXPECT_EQ(row.projected[0].z, c.p.z);
  }
  // z + 406 = 0 leaves the projected x as it was.
  row.projected[0].screen_x = 1234;
  row.points[0] = {100, -406};
  project_pillar_points(row);
  EXPECT_EQ(row.projected[0].screen_x, 1234);
}

class PillarSpan : public ::testing::Test {
 protected:
  Mode13hPc pc;
  // The colours drawn into row 0, with 0 where nothing was drawn.
  std::array<std::uint8_t, 320> draw(std::int16_t screen_x, std::int16_t z, std::uint8_t group) {
    pc.m().fill32(0xA000, 0, 0, 80);
    draw_pillar_span(pc.m(), screen_x, z, group);
    return pc.row(0);
  }
  static std::vector<int> drawn(const std::array<std::uint8_t, 320>& row) {
    std::vector<int> v;
    for (std::uint8_t c : row)
      if (c) v.push_back(c);
    return v;
  }
};

TEST_F(PillarSpan, NearestAndFarthestDepths) {
  // z -398: half width 1200 capped to 100, step 40, the whole ramp.
  auto row = draw(160, -398, 0);
  auto v = drawn(row);
  ASSERT_EQ(v.size(), 200u);
  EXPECT_EQ(row[60], 128);
  EXPECT_EQ(row[259], 128 + 31);
  EXPECT_EQ(row[59], 0);
  EXPECT_EQ(row[260], 0);
  // z 300: half width 3, step 1365.
  v = drawn(draw(100, 300, 0x40));
  EXPECT_EQ(v, (std::vector<int>{192, 197, 202, 207, 213, 218}));
}

TEST_F(PillarSpan, ClippedAtBothEdges) {
  // Past x 319: cut there.
  auto row = draw(300, 0, 0x20);  // half width 6, from 294
  EXPECT_EQ(drawn(row).size(), 12u);
  row = draw(316, 0, 0x20);
  EXPECT_EQ(drawn(row).size(), 10u);  // 310 to 319
  EXPECT_EQ(row[319], 160 + (9 * (8192 / 12)) / 256);
  // Left of 0: the right-hand part, with the shades it would have had there.
  row = draw(2, -398, 0);  // from -98: the first shown pixel is the 99th
  EXPECT_EQ(drawn(row).size(), 102u);
  EXPECT_EQ(row[0], 128 + (98 * 40) / 256);
  EXPECT_EQ(row[101], 128 + 31);
  // Wholly off either side, behind the near clip, or too far to have a width.
  EXPECT_TRUE(drawn(draw(420, -398, 0)).empty());
  EXPECT_TRUE(drawn(draw(-4640, -398, 0)).empty());
  EXPECT_TRUE(drawn(draw(160, -400, 0)).empty());
  EXPECT_TRUE(drawn(draw(160, 2001, 0)).empty());
  EXPECT_EQ(drawn(draw(160, 2000, 0)).size(), 2u);  // half width 1
}

TEST(AdvancePillars, ApproachAndJumpBackEvery35Calls) {
  PillarRow row;
  const auto stored = row.points;
  for (int i = 1; i <= 34; ++i) advance_pillars(row);
  EXPECT_EQ(row.pillar_cycle, 68);
  EXPECT_EQ(row.points[0].z, 300 - 68);
  EXPECT_EQ(row.points[59].z, -330 - 68);
  advance_pillars(row);
  EXPECT_EQ(row.pillar_cycle, 0);
  EXPECT_EQ(row.points, stored);
}

TEST(DrawPillarRow, ClearsTheRowCyclesTheRampsAndDrawsNearOverFar) {
  Mode13hPc pc;
  for (int x = 0; x < 320; ++x) pc.m().write8(0xA000, static_cast<std::uint16_t>(x), 77);
  PillarRow row;
  project_pillar_points(row);
  draw_pillar_row(pc.m(), row);
  const auto r = pc.row(0);
  int ground = 0;
  for (std::uint8_t c : r) {
    ASSERT_TRUE(c == 0 || (c >= 128 && c < 224)) << int{c};
    ground += c == 0;
  }
  EXPECT_GT(ground, 0);
  EXPECT_EQ(row.shade_group, 0);  // 60 pillars: back to 0
  // The nearest row (z -330) spans x = 150 .. -150 projected by 256 / 76:
  // its pillar at x -30 (index 57, violet) sits at 160 - 101 = 59 over the farther ones.
  EXPECT_EQ(row.projected[57].screen_x, 59);
  EXPECT_EQ(r[59], 128 + 15);  // half width 34 from 25: pixel 34 of 68 at step 120
}

}  // namespace
