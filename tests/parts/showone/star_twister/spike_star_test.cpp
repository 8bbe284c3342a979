#include <gtest/gtest.h>

#include "parts/showone/star_twister/spike_star.h"
#include "parts/showone/star_twister/star_spans.h"
#include "parts/showone/star_twister/tables/motion_tables.h"
#include "tests/frame/fake_vga.h"

#include <memory>

namespace {

using flat_triangle::Point;
using star_twister::StarMotion;

TEST(ProjectStar, FirstFramePoints) {
  // Angle 0, depth offset 2000 (D = 6500), no sway. Rotation scales by
  // 65000/65536 with floors: the tip (0, 1000) turns into (0, 991), the inner
  // corner (-226, 309) into (-225, 306); the projection truncates toward zero.
  const star_twister::StarPoints p = star_twister::project_star(StarMotion{});
  struct Case {
    std::size_t vertex;
    Point expected;
  } cases[] = {
      {0, {255, 286}},   // inner corner (-226, 309): px -155, py 211
      {1, {260, 301}},   // tip (0, 1000): px 0, py 686
      {4, {280, 286}},   // tip (951, 309): px 652, py 211
      {7, {272, 262}},   // tip (588, -809): Y' -803, py -555 (not -556)
      {9, {260, 271}},   // inner corner (0, -385): Y' -382, py -264
  };
  for (const Case& c : cases) EXPECT_EQ(p[c.vertex], c.expected) << c.vertex;
  EXPECT_EQ(p[2], p[3]);  // neighbouring spikes share their inner corners
  EXPECT_EQ(p[14], p[0]);
}

TEST(ProjectStar, ANearStarFarLeftClampsToColumnZeroNotBelow) {
  StarMotion near_left{.angle = 0, .depth = -4000, .sway = -1500};  // D = 500
  const star_twister::StarPoints p = star_twister::project_star(near_left);
  EXPECT_EQ(p[13].x, 0);  // tip (-951, 309): px = -2444 x 9 = -21996, + 8320 < 0
  EXPECT_EQ(p[1].y, 558); // tip (0, 1000) at the nearest: 280 + 8919 / 32
  for (const Point& q : p) EXPECT_GE(q.x, 0);
}

TEST(AdvanceStarMotion, TurnsFiveStepsAndReadsTheTablesInTurn) {
  StarMotion m{.angle = 710};
  star_twister::advance_star_motion(m);
  EXPECT_EQ(m.angle, 715);
  EXPECT_EQ(m.depth, star_twister::star_depth_table[0]);
  EXPECT_EQ(m.sway, star_twister::star_sway_table[0]);
  star_twister::advance_star_motion(m);
  EXPECT_EQ(m.angle, 0);  // 720 wraps to 0
  // Frame f >= 2 uses depth entry (f - 2) mod 100 and sway entry (f - 2) mod 301.
  StarMotion run;
  for (int f = 2; f <= 1050; ++f) {
    star_twister::advance_star_motion(run);
    ASSERT_EQ(run.angle, 5 * (f - 1) % 720) << f;
    ASSERT_EQ(run.depth, star_twister::star_depth_table[static_cast<std::size_t>((f - 2) % 100)]) << f;
    ASSERT_EQ(run.sway, star_twister::star_sway_table[static_cast<std::size_t>((f - 2) % 301)]) << f;
  }
}

// The limits the stored motion keeps, frame by frame over the whole part:
// depth D within 500 to 8499, no y clamped, no triangle starting below
// y = 364, and at most 476 erase records a frame.
TEST(StarMotion, StaysWithinItsLimitsOverTheWholePart) {
  pc::Machine m;
  auto vga = std::make_unique<frame_test::FakeVga>(m);
  std::array<flat_triangle::EdgeRow, star_twister::kStarEdgeRows> edges{};
  StarMotion motion;
  std::size_t most_records = 0;
  int lowest_top = 0;
  for (int f = 1; f <= 1050; ++f) {
    const int d = motion.depth + 4500;
    ASSERT_GE(d, 500) << f;
    ASSERT_LE(d, 8499) << f;
    const star_twister::StarPoints p = star_twister::project_star(motion);
    flat_triangle::EraseSpanList list;
    std::size_t at = 0;
    for (std::size_t k = 0; k < 5; ++k) {
      const auto t = flat_triangle::setup_triangle_edges(p[3 * k], p[3 * k + 1], p[3 * k + 2], edges);
      ASSERT_GT(t.p[0].y, 0) << f;
      ASSERT_LE(t.rows(), static_cast<int>(edges.size())) << f;
      lowest_top = std::max<int>(lowest_top, t.p[0].y);
      at = star_twister::fill_triangle_spans_recorded(m, 0xA000, t, edges, list, at, 150);
    }
    most_records = std::max(most_records, at);
    star_twister::advance_star_motion(motion);
  }
  // Both limits are reached exactly by the stored tables.
  EXPECT_EQ(lowest_top, 364);
  EXPECT_EQ(most_records, 476u);
}

}  // namespace
