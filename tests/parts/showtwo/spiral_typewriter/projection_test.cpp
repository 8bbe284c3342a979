#include <gtest/gtest.h>

#include <array>

#include "parts/showtwo/spiral_typewriter/emblem_panel.h"
#include "parts/showtwo/spiral_typewriter/projection.h"

namespace {

using flat_triangle::Point;
using spiral_typewriter::Angles;
using spiral_typewriter::Vertex;
using spiral_typewriter::project_vertices;

Point project_one(Vertex v, Angles a, std::int16_t x_offset, std::int16_t depth) {
  std::array<Point, 1> out{};
  project_vertices(std::array<Vertex, 1>{v}, a, x_offset, depth, out);
  return out[0];
}

TEST(ProjectVertices, CentreMirrorAndNearLimit) {
  struct Case {
    Vertex v;
    Angles a;
    std::int16_t x_offset, depth;
    Point expected;
  } cases[] = {
      {{0, 0, 0}, {}, 0, 0, {160, 300}},  // the screen centre: column 160, row 100 (+200)
      // Angle 0 about y mirrors x: +1000 at depth 4500 lands left of the centre.
      // x2 = -(1000 x 65000) >> 16 = -992, x3 = (-992 x 65000) >> 16 = -984;
      // (-984 + 5120) >> 5 = 129.
      {{1000, 0, 0}, {}, 0, 0, {129, 300}},
      // The x offset is added before the turn.
      {{0, 0, 0}, {}, 1000, 0, {129, 300}},
      // y: 1000 -> 991 -> 982 through the two turns; (982 + 9600) >> 5 = 330.
      {{0, 1000, 0}, {}, 0, 0, {160, 330}},
      // Nearer than 1000 is held at 1000: depth offsets -3500 and -4000 project alike.
      {{0, 1000, 0}, {}, 0, -3500, {160, (982 * 4500 / 1000 + 9600) >> 5}},
      {{0, 1000, 0}, {}, 0, -4000, {160, (982 * 4500 / 1000 + 9600) >> 5}},
      // Off the top-left: 0 or below is held at 0.
      {{20000, -20000, 0}, {}, 0, -3500, {0, 0}},
  };
  for (const Case& c : cases) {
    const Point p = project_one(c.v, c.a, c.x_offset, c.depth);
    EXPECT_EQ(p, c.expected) << c.v.x << "," << c.v.y << " depth " << c.depth;
  }
}

TEST(ProjectVertices, SquareTwosFirstTriangleLiesOnOneRowInFrame232) {
  // Frame 232 draws with 232 turns of (4, 2, 3), bob entry 231 mod 201 and
  // the fly-in offset raised 232 times by 10.
  const Angles a{static_cast<std::int16_t>(232 * 4 % 720), static_cast<std::int16_t>(232 * 2 % 720),
                 static_cast<std::int16_t>(232 * 3 % 720)};
  const auto depth = static_cast<std::int16_t>(spiral_typewriter::emblem_depth_bob[231 % 201] + 11000 - 2320);
  spiral_typewriter::DrawScratch s;
  project_vertices(spiral_typewriter::emblem_vertices, a, 0, depth, s.points);
  EXPECT_EQ(s.points[8].y, s.points[9].y);
  EXPECT_EQ(s.points[9].y, s.points[10].y);
  // The other triangles of the frame still have height.
  EXPECT_NE(s.points[0].y, s.points[2].y);
}

}  // namespace
