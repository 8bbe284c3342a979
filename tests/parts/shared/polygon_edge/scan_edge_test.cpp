/*
 * Runs scan_edge on tables prefilled with a marker value, so that both the rows it wrote and those
 * it left alone can be told afterwards. The parameterised cases compare the right column with an
 * exact list of rows and x values. The separate tests cover two edges meeting at a corner, the
 * rounding of the slope and the refusal of a short table.
 */
#include "parts/shared/polygon_edge/scan_edge.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using polygon_edge::Column;
using polygon_edge::Span;
using polygon_edge::scan_edge;

// Must differ from every x a case expects, since a row holding this value counts as not written.
constexpr Span kUntouched{-7777, -7777};

std::vector<Span> fresh_table(std::size_t rows) { return std::vector<Span>(rows, kUntouched); }

// Rows that an edge wrote into the right column, as {row, x} pairs.
struct Written {
  int row;
  int x;
};

std::vector<Written> written_right(const std::vector<Span>& table) {
  std::vector<Written> out;
  for (std::size_t r = 0; r < table.size(); ++r) {
    if (table[r].right != kUntouched.right) out.push_back({static_cast<int>(r), table[r].right});
  }
  return out;
}

struct EdgeCase {
  const char* what;
  polygon_edge::EdgeWalkCopy copy;
  std::int16_t x1, y1, x2, y2;
  // In ascending row order, because written_right scans from the top and the two lists are
  // compared index by index.
  std::vector<Written> expected;
};

class ScanEdgeCases : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ScanEdgeCases, WritesExactlyTheseRows) {
  const EdgeCase& c = GetParam();
  // Exactly rows 0 to last_row, the smallest table that holds each row the copy may write.
  auto table = fresh_table(static_cast<std::size_t>(c.copy.last_row) + 1);
  scan_edge(c.copy, table, c.x1, c.y1, c.x2, c.y2, Column::right);
  const auto got = written_right(table);
  // Stops the test on a length mismatch, so the loop below can't index past the shorter list.
  ASSERT_EQ(got.size(), c.expected.size()) << c.what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].row, c.expected[i].row) << c.what << " entry " << i;
    EXPECT_EQ(got[i].x, c.expected[i].x) << c.what << " row " << got[i].row;
  }
  for (const Span& s : table) EXPECT_EQ(s.left, kUntouched.left) << c.what << ": the other column is kept";
}

using polygon_edge::letter_quads_edges;
using polygon_edge::three_lights_edges;

// The x values are floors of a 16.16 sum. Falling from 10 to 0 over 3 rows, the slope is -218453,
// so row 1 holds 655360 - 218453 = 436907, which is 6.67 and gives 6. For the edge from row -4, x
// gains 1 a row and has reached 4 by row 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanEdgeCases,
    ::testing::Values(
        EdgeCase{"even slope, both end rows", three_lights_edges, 0, 0, 10, 5,
                 {{0, 0}, {1, 2}, {2, 4}, {3, 6}, {4, 8}, {5, 10}}},
        // 10 * 65536 / 3 truncates, so the last row falls one short of x2: the
        // next edge of the walk writes the corner's own x there.
        EdgeCase{"truncated rising slope ends short", three_lights_edges, 0, 0, 10, 3,
                 {{0, 0}, {1, 3}, {2, 6}, {3, 9}}},
        EdgeCase{"falling slope floors", three_lights_edges, 10, 0, 0, 3, {{0, 10}, {1, 6}, {2, 3}, {3, 0}}},
        EdgeCase{"rows above row 0 stepped, not written", three_lights_edges, 0, -4, 8, 4,
                 {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {4, 8}}},
        EdgeCase{"clipped at the last row", three_lights_edges, 0, 236, 20, 250,
                 {{236, 0}, {237, 1}, {238, 2}, {239, 4}, {240, 5}}},
        EdgeCase{"flat edge on row 240 writes it", three_lights_edges, 77, 240, 99, 240, {{240, 77}}},
        EdgeCase{"flat edge on row 241 writes nothing", three_lights_edges, 77, 241, 99, 241, {}},
        EdgeCase{"edge starting below the screen", three_lights_edges, 5, 241, 9, 300, {}},
        EdgeCase{"edge ending above the screen", three_lights_edges, 5, -30, 9, -1, {}},
        EdgeCase{"edge running upward", three_lights_edges, 5, 20, 9, 10, {}},
        EdgeCase{"letter quads copy stops at row 199", letter_quads_edges, 0, 197, 0, 260,
                 {{197, 0}, {198, 0}, {199, 0}}},
        EdgeCase{"letter quads flat edge on row 200 writes nothing", letter_quads_edges, 3, 200, 8, 200, {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(ScanEdge, AWalkOfTwoEdgesSharesTheCornerRow) {
  // Down one edge and on down the next, as a face walk does: the second edge
  // overwrites the corner row with the corner's exact x.
  auto table = fresh_table(241);
  // Three steps of 218453 make 655359, one short of 10 * 65536, so row 3 gets 9.
  scan_edge(three_lights_edges, table, 0, 0, 10, 3, Column::left);
  EXPECT_EQ(table[3].left, 9);
  scan_edge(three_lights_edges, table, 10, 3, 10, 6, Column::left);
  EXPECT_EQ(table[3].left, 10);
  EXPECT_EQ(table[6].left, 10);
  EXPECT_EQ(table[2].right, kUntouched.right);
}

// 655360 / 3 is 218453.33; the falling edge must give -218453, where a floor would give -218454.
TEST(ScanEdge, SlopeIsTruncatedTowardZero) {
  EXPECT_EQ(polygon_edge::edge_slope(0, 0, 10, 3), 218453);
  EXPECT_EQ(polygon_edge::edge_slope(10, 0, 0, 3), -218453);
  EXPECT_EQ(polygon_edge::edge_slope(0, 0, -1, 1), -65536);
}

TEST(ScanEdge, RefusesATableTooSmallForItsRows) {
  // Rows 0 to 199 suffice for the letter quads but not for the three lights, which write down to
  // row 240. The edge itself touches only the top rows, so the refusal depends on the copy's last
  // row and not on the edge.
  auto table = fresh_table(200);
  EXPECT_THROW(scan_edge(three_lights_edges, table, 0, 0, 1, 1, Column::left), std::invalid_argument);
  EXPECT_NO_THROW(scan_edge(letter_quads_edges, table, 0, 0, 1, 1, Column::left));
}

}  // namespace
