#include <gtest/gtest.h>

#include <set>

#include "parts/showone/window_cube/overlays.h"
#include "parts/showone/window_cube/planar_line.h"
#include "tests/frame/fake_vga.h"

namespace {

using namespace window_cube;

struct Screen {
  pc::Machine m;
  frame_test::FakeVga vga{m};
  std::uint8_t at(int x, int y) const { return vga.pixel(static_cast<std::uint32_t>(64 * y), x); }
  std::set<std::pair<int, int>> lit() const {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 256; ++x)
        if (at(x, y)) out.insert({x, y});
    return out;
  }
  // Bytes written to video memory: one store per map-mask write here.
  std::size_t map_mask_writes() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < vga.log.size(); ++i)
      if (vga.log[i].port == 0x3C4 && vga.log[i].value == 0x02) ++n;
    return n;
  }
};

TEST(WindowLines, ColumnsOneTo255AndRowsZeroTo199) {
  for (int x : {0, 1, 255, 256, -1}) {
    Screen s;
    draw_window_line(s.m, 0, x, 10);
    const auto lit = s.lit();
    if (x < 1 || x > 255) {
      EXPECT_TRUE(lit.empty()) << x;
      continue;
    }
    EXPECT_EQ(lit.size(), 200u) << x;
    EXPECT_EQ(s.at(x, 0), 10);
    EXPECT_EQ(s.at(x, 199), 10);
    EXPECT_EQ(s.at(x, 200), 0);
  }
}

TEST(WindowLines, EraseTakesTheLinesOfTwoFramesAgo) {
  Screen s;
  ColumnWindows w{{1, 60}, {-900, -900}, {-900, -900}};  // phase 2's first frame
  draw_window_lines(s.m, 0, w);
  EXPECT_EQ(s.at(1, 5), 10);
  EXPECT_EQ(s.at(60, 5), 10);
  for (int x = 56; x <= 60; ++x) s.vga.set_pixel(64 * 5, x, 33);
  erase_window_lines(s.m, 0, w);  // at -1 (nothing) and 58
  EXPECT_EQ(s.at(58, 5), 0);
  EXPECT_EQ(s.at(57, 5), 33);
  EXPECT_EQ(s.at(59, 5), 33);
  EXPECT_EQ(s.at(1, 5), 10);
  // Two advances later the erase removes exactly what was drawn.
  Screen t;
  w = {{100, 120}, {130, 140}, {150, 160}};
  draw_window_lines(t.m, 0, w);
  advance_column_windows(w);
  advance_column_windows(w);
  erase_window_lines(t.m, 0, w);
  EXPECT_TRUE(t.lit().empty());
}

TEST(DotGrid, OnlyStrictlyInsideWindowA) {
  const DotGrid grid = make_dot_grid();
  EXPECT_EQ(grid[0], (Point{-40 << 16, -40 << 16, -40 << 16}));
  EXPECT_EQ(grid[1], (Point{-40 << 16, -40 << 16, -20 << 16}));
  EXPECT_EQ(grid[124], (Point{40 << 16, 40 << 16, 40 << 16}));
  CubeAngles angles;
  RotationTerms terms;
  update_cube_angles(angles, terms);
  // At rest the dots' columns: 128 + 256 x / (276 - z) for x, z in the grid.
  Screen none;
  draw_dot_grid(none.m, 0, {{0, 39}, {}, {}}, terms, grid);
  EXPECT_TRUE(none.lit().empty());
  Screen all;
  draw_dot_grid(all.m, 0, {{0, 255}, {}, {}}, terms, grid);
  std::set<int> columns;
  for (auto [x, y] : all.lit()) {
    columns.insert(x);
    EXPECT_EQ(all.at(x, y), kLineColourA);
  }
  ASSERT_FALSE(columns.empty());
  const int edge = *columns.begin();  // a column that holds dots
  Screen bounded;
  draw_dot_grid(bounded.m, 0, {{static_cast<std::int16_t>(edge), 255}, {}, {}}, terms, grid);
  for (auto [x, y] : bounded.lit()) EXPECT_GT(x, edge);
  EXPECT_FALSE(bounded.lit().empty());
}

TEST(WireCube, TwelveEdgesUntilWindowCPassesColumn180) {
  const Corners wire = cube_corners(kWireHalfSide);
  CubeAngles angles;
  RotationTerms terms;
  update_cube_angles(angles, terms);
  Screen gone;
  draw_wire_cube(gone.m, 0, {{}, {}, {180, 220}}, terms, wire);
  EXPECT_TRUE(gone.lit().empty());
  Screen s;
  draw_wire_cube(s.m, 0, {{}, {}, {179, 220}}, terms, wire);
  // At rest: the front square (-37 z) and the back square nested inside it,
  // joined at the corners. The front square's top edge lies on row 80.
  const auto lit = s.lit();
  EXPECT_EQ(s.at(128, 80), kLineColourB);
  for (auto [x, y] : lit) {
    EXPECT_GE(x, 67);
    EXPECT_LE(x, 189);
    EXPECT_GE(y, 59);
    EXPECT_LE(y, 181);
  }
}

TEST(PlanarLine, BresenhamEndsAndDiagonals) {
  struct Case {
    ScreenPoint a, b;
  } cases[] = {{{10, 10}, {40, 22}}, {{40, 22}, {10, 10}}, {{10, 40}, {30, 5}}, {{5, 5}, {25, 25}}, {{60, 50}, {61, 90}}};
  for (const Case& c : cases) {
    Screen s;
    draw_planar_line(s.m, 0, c.a, c.b, 20);
    const auto lit = s.lit();
    EXPECT_TRUE(lit.count({c.a.column, c.a.row})) << c.a.column;
    EXPECT_TRUE(lit.count({c.b.column, c.b.row})) << c.b.column;
    const int dx = std::abs(c.b.column - c.a.column), dy = std::abs(c.b.row - c.a.row);
    EXPECT_EQ(lit.size(), static_cast<std::size_t>(std::max(dx, dy) + 1)) << c.a.column;
  }
  // dx = dy: x-major, every pixel on the diagonal.
  Screen d;
  draw_planar_line(d.m, 0, {5, 5}, {25, 25}, 20);
  for (int i = 0; i <= 20; ++i) EXPECT_EQ(d.at(5 + i, 5 + i), 20);
  // An x-major line stores once per byte and row: its 33 pixels on two rows
  // take about ten stores.
  Screen flat;
  draw_planar_line(flat.m, 0, {8, 10}, {40, 11}, 20);
  EXPECT_LT(flat.map_mask_writes(), 33u / 2);
}

TEST(PlanarLine, VerticalAndHorizontal) {
  Screen v;
  draw_planar_line(v.m, 0, {70, 30}, {70, 20}, 20);
  EXPECT_EQ(v.lit().size(), 11u);
  EXPECT_EQ(v.map_mask_writes(), 1u);
  Screen h;
  draw_planar_line(h.m, 0, {77, 9}, {61, 9}, 20);
  EXPECT_EQ(h.lit().size(), 17u);
  EXPECT_EQ(h.at(61, 9), 20);
  EXPECT_EQ(h.at(77, 9), 20);
  EXPECT_EQ(h.at(60, 9), 0);
  EXPECT_EQ(h.at(78, 9), 0);
  // Both ends in one byte: one store with the shared planes.
  Screen one;
  draw_planar_line(one.m, 0, {65, 3}, {66, 3}, 20);
  EXPECT_EQ(one.map_mask_writes(), 1u);
  EXPECT_EQ(one.vga.writes_to(0x3C5), (std::vector<std::uint8_t>{0x06}));
  EXPECT_EQ(one.lit(), (std::set<std::pair<int, int>>{{65, 3}, {66, 3}}));
}

}  // namespace
