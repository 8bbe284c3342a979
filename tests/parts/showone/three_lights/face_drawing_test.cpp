/*
 * Drives the face drawing code on an emulated VGA and reads the results back in two ways: pixels
 * from video memory, and plane masks and colours from the recorded port writes. The tests climb
 * from one row span, through a table of spans, to whole faces with culling and lighting. The face
 * tests write corner points straight into the scene, so no rotation or projection code takes part.
 * Writes and pixels pile up during a test, so loops over cases clear the recorder before each
 * case.
 */
#include <gtest/gtest.h>

#include <vector>

#include "parts/showone/three_lights/face_drawing.h"
#include "tests/frame/port_recorder.h"
#include "tests/parts/showone/three_lights/mode_256x240_pc.h"

namespace {

using three_lights::DrawTarget;
using three_lights::FaceEntry;
using three_lights::ObjectRecord;
using three_lights::Scene;
using three_lights::ScreenPoint;
using three_lights::SpanTable;

constexpr std::uint8_t kColour = 0x2A;

struct FaceDrawing : ::testing::Test {
  // Must stay declared before the recorder, because members are initialised in declaration order
  // and the recorder takes its machine and VGA from here.
  three_lights_test::Mode256x240Pc pc;
  frame_test::PortRecorder recorder{pc.machine(), pc.pc->vga, 0x3C0, 0x20};
  DrawTarget target{0xA000, 0};
  SpanTable spans{};
  Scene scene;

  // Finds each mask by its pair of neighbouring writes: index 02h to port 3C4h, then the value to
  // 3C5h. A mask set without selecting the index again would not show up in the list.
  std::vector<std::uint8_t> map_masks() const {
    std::vector<std::uint8_t> out;
    const auto& w = recorder.writes;
    // Written as i + 1 < size, because size() - 1 would wrap to a huge number when nothing has
    // been recorded.
    for (std::size_t i = 0; i + 1 < w.size(); ++i)
      if (w[i].port == 0x3C4 && w[i].value == 0x02 && w[i + 1].port == 0x3C5) out.push_back(w[i + 1].value);
    return out;
  }
  // The DAC colours written, as (index, r, g, b).
  std::vector<std::array<int, 4>> dac_writes() const {
    std::vector<std::array<int, 4>> out;
    const auto& w = recorder.writes;
    for (std::size_t i = 0; i + 3 < w.size(); ++i)
      if (w[i].port == 0x3C8) out.push_back({w[i].value, w[i + 1].value, w[i + 2].value, w[i + 3].value});
    return out;
  }
  // Columns of row y of page 0 that hold `colour`.
  std::vector<int> row_pixels(int y, std::uint8_t colour = kColour) const {
    std::vector<int> out;
    for (int x = 0; x < 256; ++x)
      if (pc.pixel(0, x, y) == colour) out.push_back(x);
    return out;
  }
  // Counts through page 0 addresses alone. A row takes 64 bytes per plane, so row 240 starts at
  // 240 * 64 = 3C00h, where the second page begins, and rows 240 to 479 are that page.
  int coloured_pixels_in_both_pages() const {
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 256; ++x) n += pc.pixel(0, x, y) != 0;
    return n;
  }
  static std::vector<int> columns(int from, int to) {
    std::vector<int> v;
    for (int x = from; x <= to; ++x) v.push_back(x);
    return v;
  }

  // A one-face object whose face uses projected points 0 to 3.
  ObjectRecord one_face_object(bool lit, std::array<std::uint8_t, 4> corners = {0, 1, 2, 0}) {
    ObjectRecord o;
    o.vertex_count = 4;
    o.face_count = 1;
    o.lit = lit ? 1 : 0;
    // A lit object needs a fifth point: its single normal, stored after the four vertices at index
    // 4. An unlit object has no use for one.
    o.points.resize(lit ? 5 : 4);
    FaceEntry f;
    f.corners = corners;
    // Lit faces get colour 140, so that their DAC writes carry an index the tests can recognise.
    f.colour = lit ? 140 : kColour;
    o.faces.push_back(f);
    return o;
  }
  // Overwrites projected points from index 0 upward and leaves those beyond the list as they were.
  void project(std::initializer_list<ScreenPoint> points) {
    std::size_t i = 0;
    for (ScreenPoint p : points) scene.projected_points[i++] = p;
  }
};

TEST_F(FaceDrawing, RowSpanMasksAndPixels) {
  struct Case {
    std::int16_t left, right;
    std::vector<std::uint8_t> masks;
  };
  // A column's plane is x AND 3 and its byte is x / 4. For 1..18 the left end is plane 1 of byte
  // 0, so planes 1 to 3 give 0Eh; the right end is plane 2 of byte 4, so planes 0 to 2 give 07h;
  // bytes 1 to 3 between them take 0Fh. When both ends share a byte the two end masks are ANDed
  // into one write.
  const Case cases[] = {
      {5, 6, {0x06}},                // one byte: 0Eh AND 07h
      {4, 7, {0x0F}},
      {255, 255, {0x08}},
      {3, 4, {0x08, 0x0F, 0x01}},    // no middle bytes; the mask is still set for them
      {1, 18, {0x0E, 0x0F, 0x07}},
      {0, 255, {0x0F, 0x0F}},        // the last byte through the right-end path
      {8, 200, {0x0F, 0x01}},
  };
  int row = 0;
  for (const Case& c : cases) {
    recorder.writes.clear();
    three_lights::fill_row_span(pc.machine(), target, static_cast<std::int16_t>(row), c.left, c.right, kColour);
    EXPECT_EQ(map_masks(), c.masks) << c.left << ".." << c.right;
    EXPECT_EQ(row_pixels(row), columns(c.left, c.right)) << c.left << ".." << c.right;
    EXPECT_TRUE(row_pixels(row + 1).empty());
    // Stepping by two leaves an untouched row under each span, so the check of row + 1 would catch
    // a fill that runs on into the next line.
    row += 2;
  }
}

TEST_F(FaceDrawing, FaceSpansAreClippedSkippedAndEndAboveTheBottomRow) {
  // One span per row, so the index here is the screen row. The last entry is a full-width span on
  // the bottom row: if that row were filled by mistake, it could not be missed.
  const std::array<polygon_edge::Span, 7> rows = {{
      {-10, 3}, {250, 300}, {-20, -1}, {256, 300}, {10, 5}, {7, 7}, {0, 255},
  }};
  std::copy(rows.begin(), rows.end(), spans.begin());
  three_lights::fill_face_spans(pc.machine(), target, spans, kColour, 0, 6);
  EXPECT_EQ(row_pixels(0), columns(0, 3));
  EXPECT_EQ(row_pixels(1), columns(250, 255));
  EXPECT_TRUE(row_pixels(2).empty());  // wholly left
  EXPECT_TRUE(row_pixels(3).empty());  // wholly right
  EXPECT_TRUE(row_pixels(4).empty());  // right < left
  EXPECT_EQ(row_pixels(5), columns(7, 7));
  EXPECT_TRUE(row_pixels(6).empty()) << "the bottom row is never filled";
}

// A bottom of 240 is the largest that still stays on the page, since the bottom row is left out:
// rows 230 to 239 make ten rows of 256 pixels. One row more would land at the start of the second
// page.
TEST_F(FaceDrawing, BottomRow240FillsUpTo239AndNothingOfTheOtherPage) {
  for (auto& s : spans) s = {0, 255};
  three_lights::fill_face_spans(pc.machine(), target, spans, kColour, 230, 240);
  EXPECT_EQ(row_pixels(239), columns(0, 255));
  EXPECT_EQ(coloured_pixels_in_both_pages(), 10 * 256) << "row 240 lies in the other page";
}

TEST_F(FaceDrawing, TriangleWalkFillsItsRowsFromTheTopCorner) {
  // p0 top, p1 lower right, p2 lower left: turned toward the viewer.
  ObjectRecord o = one_face_object(false);
  project({{10, 0}, {20, 10}, {0, 10}});
  three_lights::draw_face(pc.machine(), target, scene, o, o.faces[0], spans);
  EXPECT_EQ(o.faces[0].state, three_lights::face_filled);
  EXPECT_EQ(o.faces[0].top, 0);
  EXPECT_EQ(o.faces[0].bottom, 10);
  for (int r = 0; r < 10; ++r) EXPECT_EQ(row_pixels(r), columns(10 - r, 10 + r)) << r;
  // Row r holds 2r + 1 pixels, and the sum over rows 0 to 9 is 100, so this also shows that
  // nothing was drawn outside the triangle.
  EXPECT_EQ(coloured_pixels_in_both_pages(), 100);
}

TEST_F(FaceDrawing, TopCornerIsTheFirstOnTheTopRowAndRangesAreStoredUnclamped) {
  ObjectRecord o = one_face_object(false, {0, 1, 2, 3});
  // A quad with corners 1 and 2 sharing the top row, reaching past both edges.
  project({{200, 300}, {30, -5}, {220, -5}, {240, 100}});
  // The result is an index into the face's corner list. Corners 1 and 2 both lie at y = -5, and
  // the tie goes to the earlier one. Clamping to the screen must not happen here, as the range is
  // expected back as -5 to 300.
  EXPECT_EQ(three_lights::face_y_range(o.faces[0], scene.projected_points), 1u);
  EXPECT_EQ(o.faces[0].top, -5);
  EXPECT_EQ(o.faces[0].bottom, 300);
}

TEST_F(FaceDrawing, StatesOfFacesOffTheScreenAndTurnedAway) {
  struct Case {
    const char* what;
    std::array<ScreenPoint, 3> points;
    bool visible;
    std::uint8_t state;
  };
  // The order of the corners on screen decides visibility: exchanging the two lower corners of the
  // visible triangle turns it away. A culled face keeps its initial state. The edge cases follow
  // from the bottom row being left out: a face from -10 to 0 has no row on the screen and counts
  // as above it.
  const Case cases[] = {
      {"collinear corners", {{{10, 10}, {20, 20}, {30, 30}}}, false, three_lights::face_not_yet_drawn},
      {"turned away", {{{10, 0}, {0, 10}, {20, 10}}}, false, three_lights::face_not_yet_drawn},
      {"wholly below", {{{10, 241}, {20, 251}, {0, 251}}}, true, three_lights::face_below_screen},
      {"wholly above", {{{10, -10}, {20, 0}, {0, 0}}}, true, three_lights::face_above_screen},
  };
  for (const Case& c : cases) {
    recorder.writes.clear();
    ObjectRecord o = one_face_object(true);
    project({c.points[0], c.points[1], c.points[2]});
    // The span table is compared with this copy to show that a rejected face never reaches the
    // edge walk.
    const SpanTable before = spans;
    three_lights::draw_face(pc.machine(), target, scene, o, o.faces[0], spans);
    EXPECT_EQ(o.faces[0].state, c.state) << c.what;
    EXPECT_EQ(spans, before) << c.what;
    EXPECT_EQ(coloured_pixels_in_both_pages(), 0) << c.what;
    // The colour is set before the off-screen test has its say, so a face outside the screen still
    // writes its one DAC entry, while a culled face writes none.
    EXPECT_EQ(dac_writes().size(), c.visible ? 1u : 0u) << c.what << ": a visible lit face is lit all the same";
  }
  ObjectRecord o = one_face_object(false);
  project({{10, 0}, {20, 1}, {0, 1}});  // top 0, bottom 1: row 0 only
  three_lights::draw_face(pc.machine(), target, scene, o, o.faces[0], spans);
  EXPECT_EQ(row_pixels(0), columns(10, 10));
  EXPECT_EQ(coloured_pixels_in_both_pages(), 1);
}

TEST_F(FaceDrawing, LightTermsScaleClampAndGoStraightToTheDac) {
  ObjectRecord o = one_face_object(true);
  project({{10, 0}, {20, 10}, {0, 10}});
  scene.rotated_points[4] = {0, 0, -224};  // the face's normal follows the 4 vertices
  // With the normal (0, 0, -224), the light at z = -200 gives a product of 44800, which is exactly
  // full brightness. The second light is behind the face, and the third gives half the product.
  scene.light_position = {{{0, 0, -200}, {0, 0, 200}, {0, -100, -100}}};
  scene.light_intensity = {63, 63, 63};
  EXPECT_EQ(three_lights::light_term(scene, o, o.faces[0], 0), 63);
  EXPECT_EQ(three_lights::light_term(scene, o, o.faces[0], 1), -63);
  EXPECT_EQ(three_lights::light_term(scene, o, o.faces[0], 2), 31) << "22400 * 63 / 44800 = 31.5, truncated";
  scene.light_position[1] = {0, 0, 100};
  EXPECT_EQ(three_lights::light_term(scene, o, o.faces[0], 1), -31) << "truncated toward zero";

  ASSERT_TRUE(three_lights::cull_and_light_face(pc.machine(), scene, o, o.faces[0]));
  // Light 0 supplies red, light 1 green and light 2 blue. The green term of -31 is clamped to 0
  // only on its way to the DAC; light_term itself returns it with its sign.
  EXPECT_EQ(dac_writes(), (std::vector<std::array<int, 4>>{{140, 63, 0, 31}}));
  EXPECT_EQ(pc.vga().dac().colour(140), (std::array<std::uint8_t, 3>{63, 0, 31}));

  recorder.writes.clear();
  scene.rotated_points[4] = {0, 0, -400};  // a longer normal overshoots
  scene.light_intensity = {63, 0, 63};
  three_lights::cull_and_light_face(pc.machine(), scene, o, o.faces[0]);
  // Red would be 80000 * 63 / 44800 = 112 and is cut to 63. Blue is 40000 * 63 / 44800 = 56.25,
  // truncated to 56. Green is 0 because its light's intensity is 0.
  EXPECT_EQ(dac_writes(), (std::vector<std::array<int, 4>>{{140, 63, 0, 56}}));
}

TEST_F(FaceDrawing, UnlitFacesLeaveTheDacAlone) {
  ObjectRecord o = one_face_object(false);
  project({{10, 0}, {20, 10}, {0, 10}});
  three_lights::draw_face(pc.machine(), target, scene, o, o.faces[0], spans);
  EXPECT_TRUE(dac_writes().empty());
}

TEST_F(FaceDrawing, LaterFacesCoverEarlierOnes) {
  ObjectRecord o = one_face_object(false);
  FaceEntry second = o.faces[0];
  second.colour = kColour + 1;
  second.corners = {0, 1, 3, 0};
  o.faces.push_back(second);
  o.face_count = 2;
  project({{10, 0}, {20, 10}, {0, 10}, {4, 10}});
  // Faces are drawn in list order with no depth test, so the order alone decides which colour wins
  // where they overlap.
  for (FaceEntry& f : o.faces) three_lights::draw_face(pc.machine(), target, scene, o, f, spans);
  // Row 9: the first face spans 1..19, the second 4..19 (its left edge
  // steps by -6/10, truncated, from 10).
  EXPECT_EQ(row_pixels(9, kColour + 1), columns(4, 19));
  EXPECT_EQ(row_pixels(9, kColour), columns(1, 3));
}

}  // namespace
