#include <gtest/gtest.h>

#include <memory>

#include "parts/showtwo/wobble_cube/cube_draw.h"
#include "tests/frame/fake_vga.h"

namespace {

using flat_triangle::EdgeRow;
using flat_triangle::SortedTriangle;
using wobble_cube::CubeMotion;

constexpr std::int32_t fixed(int x) { return x * 65536; }

TEST(WobbleCubeMotion, FirstFrameAndTheTwoCycles) {
  pc::Machine m;
  frame_test::FakeVga vga(m);
  std::array<EdgeRow, wobble_cube::kEdgeRows> edges{};
  CubeMotion c;
  wobble_cube::draw_wobble_cube(m, 0xA000, c, edges);
  EXPECT_EQ(c.ax, 4);
  EXPECT_EQ(c.ay, 2);
  EXPECT_EQ(c.az, 82);
  EXPECT_EQ(c.squash_table, 19);
  EXPECT_EQ(c.sway_phase, 1);
  for (int f = 2; f <= 201; ++f) wobble_cube::draw_wobble_cube(m, 0xA000, c, edges);
  EXPECT_EQ(c.sway_phase, 201);
  EXPECT_EQ(c.squash_table, wobble_cube::squash_sequence[200 % 100 * 4]);
  wobble_cube::draw_wobble_cube(m, 0xA000, c, edges);  // frame 202
  EXPECT_EQ(c.sway_phase, 1);
  EXPECT_EQ(c.squash_table, wobble_cube::squash_sequence[4]);  // the cycle of 100 frames
  EXPECT_EQ(c.ax, (1 + 3 * 202) % 720);
}

TEST(WobbleCubeProjection, CentreLandsOnColumn160AndProjectedRow220) {
  const wobble_cube::ProjectedCube p = wobble_cube::project_cube(0, 0, 0);
  // The +z and -z face centres lie on the axis through the centre; the turn
  // by 0 takes z = 2000 through two products with 65000 / 65536: 1966.
  EXPECT_EQ(p[14], (wobble_cube::ProjectedPoint{160, 220, 8550 + 1966}));
  EXPECT_EQ(p[15], (wobble_cube::ProjectedPoint{160, 220, 8550 - 1968}));  // the floor of -1967.7
  // Corner 0 (-2000, -2000, 2000): x is mirrored by the turn about y.
  EXPECT_EQ(p[0].sx, (1967 * 6500 / 10516 + 5120) >> 5);
  EXPECT_EQ(p[0].sy, (-1967 * 6500 / 10516 + 7040) >> 5);
}

TEST(WobbleCubeFaces, ShadeFromDepthDifference) {
  struct Case {
    std::int16_t dz;
    std::optional<std::uint8_t> colour;
  } cases[] = {{-2000, std::nullopt}, {0, std::nullopt}, {520, std::nullopt}, {521, 16 + 4}, {639, 16 + 4},
               {640, 16 + 5},         {1983, 16 + 15}};
  for (const Case& c : cases) EXPECT_EQ(wobble_cube::face_colour(c.dz, 16), c.colour) << c.dz;
}

// Spans through table 0 (projected row y on screen row y - 100) with the sway.
class WobbleSpans : public ::testing::Test {
 protected:
  // A triangle of one row at projected row y spanning a..b (edge x values).
  void fill_row(int y, int a, int b, std::uint16_t phase) {
    edges[0] = {fixed(a), fixed(b)};
    const auto sy = static_cast<std::int16_t>(y);
    const SortedTriangle t{{{{0, sy}, {0, sy}, {0, static_cast<std::int16_t>(y + 1)}}}};
    wobble_cube::fill_triangle_spans(m, 0xA000, t, edges, wobble_cube::squash_tables[0], phase, 7);
  }
  std::vector<int> drawn_columns(int screen_row) const {
    std::vector<int> out;
    for (int x = 0; x < 320; ++x)
      if (vga.pixel(static_cast<std::uint32_t>(80 * screen_row), x) == 7) out.push_back(x);
    return out;
  }
  static std::vector<int> columns(int from, int to) {
    std::vector<int> out;
    for (int x = from; x <= to; ++x) out.push_back(x);
    return out;
  }
  // A phase at which row y is shifted by `shift`.
  static std::uint16_t phase_for(int y, int shift) {
    for (std::uint16_t k = 1; k <= 201; ++k)
      if (wobble_cube::row_sway[static_cast<std::size_t>(k + y)] == shift) return k;
    return 0;
  }

  pc::Machine m;
  frame_test::FakeVga vga{m};
  std::array<EdgeRow, wobble_cube::kEdgeRows> edges{};
};

TEST_F(WobbleSpans, RowsAreShiftedByTheSwayAndClampedAtTheScreenEdges) {
  struct Case {
    int y, a, b, shift;
    std::vector<int> drawn;  // on screen row y - 100
  } cases[] = {
      {150, 100, 110, 19, columns(119, 129)},
      {151, 110, 100, -20, columns(80, 90)},  // ends in either order
      {152, 300, 315, 19, {319}},             // 319..334: clamped to 319
      {153, 305, 315, 19, {}},                // 324..334: wholly off the right
      {154, 5, 30, -20, columns(0, 10)},      // -15..10: clamped to 0
      {155, 0, 19, -20, {}},                  // -20..-1: wholly off the left
  };
  for (const Case& c : cases) {
    const std::uint16_t phase = phase_for(c.y, c.shift);
    ASSERT_NE(phase, 0) << c.y;
    fill_row(c.y, c.a, c.b, phase);
    EXPECT_EQ(drawn_columns(c.y - 100), c.drawn) << c.y;
  }
}

TEST_F(WobbleSpans, ScreenRowsOneTo238AreDrawn) {
  // Projected rows 100 (screen row 0) and 338 (screen row 238), then 339
  // (row 239) which ends a triangle.
  edges.fill({fixed(10), fixed(20)});
  const SortedTriangle top{{{{0, 99}, {0, 99}, {0, 102}}}};
  wobble_cube::fill_triangle_spans(m, 0xA000, top, edges, wobble_cube::squash_tables[0], phase_for(99, 0), 7);
  EXPECT_TRUE(drawn_columns(0).empty());
  EXPECT_FALSE(drawn_columns(1).empty());
  const SortedTriangle bottom{{{{0, 337}, {0, 337}, {0, 341}}}};
  wobble_cube::fill_triangle_spans(m, 0xA000, bottom, edges, wobble_cube::squash_tables[0], 1, 7);
  EXPECT_FALSE(drawn_columns(238).empty());
  EXPECT_TRUE(drawn_columns(239).empty());
  EXPECT_TRUE(drawn_columns(240).empty());
}

}  // namespace
