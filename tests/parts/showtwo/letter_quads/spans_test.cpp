/*
 * Checks how a quad's rows reach the mode 13h screen and leave it again, by toggling 80h in the
 * columns whose cover changed. A test either fills the span tables by hand and calls a single
 * step, or passes corners to frame(), which runs a whole step of the animation; toggled() then
 * reads the rows back. The object carries its last outline from frame to frame, so a fresh object
 * knows nothing of what another one left on the screen.
 */
#include <gtest/gtest.h>

#include "parts/showtwo/letter_quads/quad_spans.h"
#include "tests/parts/showtwo/letter_quads/picture_folder.h"

namespace {

using namespace letter_quads;
using polygon_edge::Span;
// A row without pixels, which is also what clipping leaves for a span wholly off the screen.
constexpr Span kNone{-1, -1};

// A PC in mode 13h with a black (all zero) screen.
class QuadSpans : public ::testing::Test {
 protected:
  QuadSpans() : pc(false) {
    pc::Regs r;
    r.set_ax(0x0013);
    pc.m().interrupt(0x10, r);
  }
  // Columns of `row` that hold 80h.
  std::vector<int> toggled(int row) {
    // Only the exact value 80h counts on a screen that starts as 0, so a column toggled twice
    // drops out of the list again.
    std::vector<int> v;
    const auto s = pc.screen();
    for (int x = 0; x < 320; ++x)
      if (s[static_cast<std::size_t>(320 * row + x)] == 0x80) v.push_back(x);
    return v;
  }
  // Both ends are inclusive: {{10, 14}, {21, 25}} gives ten columns. Ranges must be given in
  // rising order, because toggled() lists columns from left to right and the vectors are compared
  // element by element.
  static std::vector<int> columns(std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> v;
    for (auto [a, b] : ranges)
      for (int x = a; x <= b; ++x) v.push_back(x);
    return v;
  }
  // A quad given by its projected corners, stepped as one frame.
  void frame(QuadObject& q, std::array<rotation_1024::ScreenPoint, 4> corners) {
    q.projected_vertices = corners;
    build_quad_spans(pc.m(), q);
    // The swap comes last: it turns the table just built into the previous one, which the next
    // frame is compared with.
    swap_span_tables(q);
  }
  // The corners run along the top edge from the left and back along the bottom, so corners 0 and 1
  // tie for the top row.
  static std::array<rotation_1024::ScreenPoint, 4> box(int x1, int y1, int x2, int y2) {
    const auto p = [](int x, int y) { return rotation_1024::ScreenPoint{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)}; };
    return {p(x1, y1), p(x2, y1), p(x2, y2), p(x1, y2)};
  }
  letter_quads_test::PictureFolderPc pc;
};

TEST_F(QuadSpans, ClippingOrdersAndClipsEachRow) {
  const std::pair<Span, Span> cases[] = {
      {{-5, 3}, {0, 3}},     {{300, 330}, {300, 319}}, {{320, 400}, kNone}, {{-9, -1}, kNone},
      {{12, 7}, {7, 12}},    {{330, 300}, {300, 319}}, {{-20, 400}, {0, 319}}, {{0, 319}, {0, 319}},
      {{-9, 0}, {0, 0}},     {{319, 400}, {319, 319}},  // ending exactly at column 0, starting exactly at 319
  };
  QuadObject q;
  q.top = 0;
  q.bottom = static_cast<std::int16_t>(std::size(cases) - 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) q.current()[i] = cases[i].first;
  clip_spans(q);
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(q.current()[i], cases[i].second) << i;
}

TEST_F(QuadSpans, ASharedRowTogglesTheSymmetricDifference) {
  const struct {
    Span before, now;
    std::vector<int> toggled;
  } cases[] = {
      {{10, 20}, {10, 20}, {}},
      {{10, 20}, {21, 30}, columns({{10, 30}})},  // touching counts as disjoint
      {{10, 20}, {15, 25}, columns({{10, 14}, {21, 25}})},
      {{10, 20}, {5, 30}, columns({{5, 9}, {21, 30}})},
      {{10, 20}, {40, 50}, columns({{10, 20}, {40, 50}})},
      {kNone, {40, 50}, columns({{40, 50}})},
      {{40, 50}, kNone, columns({{40, 50}})},
      {kNone, kNone, {}},
  };
  // Each case has a row and an object of its own, so none toggles pixels that an earlier case
  // left.
  int row = 0;
  for (const auto& c : cases) {
    QuadObject q;
    q.first_frame = 0;
    q.top = q.bottom = q.previous_top = q.previous_bottom = static_cast<std::int16_t>(row);
    q.previous()[static_cast<std::size_t>(row)] = c.before;
    q.current()[static_cast<std::size_t>(row)] = c.now;
    toggle_span_difference(pc.m(), q);
    EXPECT_EQ(toggled(row), c.toggled) << row;
    ++row;
  }
}

TEST_F(QuadSpans, BandsFollowTheOutlineAsItMovesUpAndDown) {
  // Every frame, the screen shows exactly the current outline, whichever
  // way its top and bottom moved.
  QuadObject q;
  // From the first box to the second, rows 25 to 29 and 51 to 55 are new and toggle 22 to 64
  // whole, while the shared rows 30 to 50 toggle just 20 to 21 and 61 to 64.
  const std::array<std::array<int, 4>, 6> boxes = {{
      {20, 30, 60, 50},  // first frame: the whole outline
      {22, 25, 64, 55},  // top up, bottom down
      {25, 28, 60, 52},  // top down, bottom up
      {25, 28, 60, 52},  // unchanged: nothing toggles
      {10, 40, 30, 70},  // moved left and down
      {10, 40, 30, 70},
  }};
  for (const auto& b : boxes) {
    frame(q, box(b[0], b[1], b[2], b[3]));
    for (int y = 0; y < 80; ++y)
      ASSERT_EQ(toggled(y), y >= b[1] && y <= b[3] ? columns({{b[0], b[2]}}) : std::vector<int>{})
          << b[0] << "," << b[1] << " row " << y;
  }
  EXPECT_EQ(q.first_frame, 0);
}

TEST_F(QuadSpans, OutlinesClampedToTheScreenAndTheTopVertexOfATie) {
  QuadObject q;
  q.projected_vertices = box(10, -5, 30, 205);
  EXPECT_EQ(find_quad_extent(q), 0);  // corners 0 and 1 share the top row: the lower index
  q.projected_vertices = {{{30, 5}, {10, 5}, {10, 9}, {30, 9}}};
  EXPECT_EQ(find_quad_extent(q), 0);
  // Corners 1 and 2 tie at y 5, so the lower of the two wins although corner 0 comes first.
  q.projected_vertices = {{{30, 9}, {10, 5}, {30, 5}, {10, 9}}};
  EXPECT_EQ(find_quad_extent(q), 1);
  QuadObject tall;
  frame(tall, box(10, -5, 30, 205));
  // After the swap the previous extent is that of the frame just drawn, with -5 held at 0 and 205
  // at 199.
  EXPECT_EQ(tall.previous_top, 0);
  EXPECT_EQ(tall.previous_bottom, 199);
  for (int y : {0, 100, 199}) EXPECT_EQ(toggled(y), columns({{10, 30}})) << y;
  QuadObject right;
  frame(right, box(300, 10, 400, 20));
  // The tall quad belongs to another object and stays on the screen, so row 15 shows both.
  EXPECT_EQ(toggled(15), (columns({{10, 30}, {300, 319}})));
}

TEST_F(QuadSpans, AQuadLeavingTheScreenTakesItsOutlineAlongAndRedrawsOnReturn) {
  for (const auto& away : {box(20, 210, 40, 230), box(20, -30, 40, -10)}) {
    QuadObject q;
    frame(q, box(20, 10, 40, 20));
    EXPECT_EQ(toggled(15), columns({{20, 40}}));
    frame(q, away);
    EXPECT_EQ(q.erased, 1);
    for (int y = 0; y < 200; y += 5) ASSERT_TRUE(toggled(y).empty()) << y;
    frame(q, away);  // staying away changes nothing
    for (int y = 0; y < 200; y += 5) ASSERT_TRUE(toggled(y).empty()) << y;
    frame(q, box(22, 12, 42, 22));
    EXPECT_EQ(q.erased, 0);
    for (int y = 0; y < 30; ++y)
      ASSERT_EQ(toggled(y), y >= 12 && y <= 22 ? columns({{22, 42}}) : std::vector<int>{}) << y;
    frame(q, box(100, 100, 100, 100));  // clear up for the next case: a one-pixel quad far away
    // Erases that pixel too, since the next case's fresh object could not.
    frame(q, box(20, -30, 40, -10));
  }
}

TEST_F(QuadSpans, AQuadOffScreenOnItsFirstFrameTouchesNothing) {
  QuadObject q;
  frame(q, box(20, -30, 40, -10));
  frame(q, box(20, 210, 40, 230));
  for (int y = 0; y < 200; y += 3) ASSERT_TRUE(toggled(y).empty()) << y;
}

}  // namespace
