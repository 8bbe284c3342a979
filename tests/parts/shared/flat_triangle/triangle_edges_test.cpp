#include <gtest/gtest.h>

#include <array>

#include "parts/shared/flat_triangle/triangle_edges.h"

namespace {

using flat_triangle::EdgeRow;
using flat_triangle::Point;
using flat_triangle::integer_part;
using flat_triangle::setup_triangle_edges;

constexpr std::int32_t fixed(int x) { return x * 65536; }

TEST(SetupTriangleEdges, SortsByYKeepingEqualRowsInOrder) {
  std::array<EdgeRow, 64> edges{};
  struct Case {
    Point a, b, c;
    std::array<Point, 3> sorted;
  } cases[] = {
      {{1, 30}, {2, 10}, {3, 20}, {{{2, 10}, {3, 20}, {1, 30}}}},
      {{1, 20}, {2, 30}, {3, 10}, {{{3, 10}, {1, 20}, {2, 30}}}},
      {{5, 10}, {9, 10}, {0, 20}, {{{5, 10}, {9, 10}, {0, 20}}}},  // equal y: no exchange
      {{0, 20}, {5, 10}, {9, 10}, {{{5, 10}, {9, 10}, {0, 20}}}},
      {{-4, -3}, {7, -8}, {0, 2}, {{{7, -8}, {-4, -3}, {0, 2}}}},  // signed comparison
  };
  for (const Case& c : cases) EXPECT_EQ(setup_triangle_edges(c.a, c.b, c.c, edges).p, c.sorted);
}

TEST(SetupTriangleEdges, FlatTopAndFlatBottomTakeTheirShortSideFromOneEdge) {
  std::array<EdgeRow, 64> edges{};
  edges.fill({-1, -1});
  // Flat top: P1->P2 has no rows, so the short side is P2->P3 from row 0.
  setup_triangle_edges({5, 10}, {25, 10}, {5, 20}, edges);
  EXPECT_EQ(edges[0].short_side, fixed(25));
  EXPECT_EQ(edges[0].long_side, fixed(5));
  EXPECT_EQ(edges[5].short_side, fixed(15));
  EXPECT_EQ(edges[10].short_side, -1);  // rows stop at y3 - y1
  // Flat bottom: P2->P3 has no rows.
  edges.fill({-1, -1});
  setup_triangle_edges({10, 0}, {0, 10}, {20, 10}, edges);
  EXPECT_EQ(edges[0].short_side, fixed(10));
  EXPECT_EQ(edges[9].short_side, fixed(1));
  EXPECT_EQ(edges[9].long_side, fixed(19));
  EXPECT_EQ(edges[10].short_side, -1);
}

TEST(SetupTriangleEdges, SlopesTruncateTowardZeroAndStartExactlyAtTheTop) {
  std::array<EdgeRow, 64> edges{};
  // dx = -1 over 3 rows: slope -21845 (toward zero), not -21846.
  setup_triangle_edges({10, 0}, {10, 1}, {9, 3}, edges);
  EXPECT_EQ(edges[0].long_side, fixed(10));
  EXPECT_EQ(edges[1].long_side, fixed(10) - 21845);
  EXPECT_EQ(integer_part(edges[1].long_side), 9);  // the floor
  EXPECT_EQ(edges[2].long_side, fixed(10) - 2 * 21845);
  // The second short edge starts at its own top point.
  EXPECT_EQ(edges[1].short_side, fixed(10));
}

TEST(SetupTriangleEdges, RowsBeyondTheBufferAreNotWritten) {
  std::array<EdgeRow, 8> edges{};
  const auto t = setup_triangle_edges({0, 0}, {0, 20}, {20, 40}, edges);
  EXPECT_EQ(t.rows(), 40);
  EXPECT_EQ(edges[7].long_side, fixed(0) + 7 * (fixed(20) / 40));
}

}  // namespace
