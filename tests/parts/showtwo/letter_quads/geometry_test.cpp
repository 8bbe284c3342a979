/*
 * Checks the quads' shape, their angles and their projection as numbers, with no screen or
 * machine. The order of calls matters: init_letter_quads sets up the scene, update_quad_angles
 * makes the rotation terms from the current angles and then advances them, and transform_quad uses
 * those terms to turn and project a quad.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "parts/shared/rotation_1024/copies.h"
#include "parts/showtwo/letter_quads/quad_geometry.h"
#include "parts/showtwo/letter_quads/quad_spans.h"

namespace {

using namespace letter_quads;

TEST(QuadCorners, WithinTheExtentsConvexAndClose) {
  for (const auto& quad : kQuadCorners) {
    int turn_sign = 0;
    for (int i = 0; i < 4; ++i) {
      const Corner a = quad[static_cast<std::size_t>(i)], b = quad[static_cast<std::size_t>((i + 1) % 4)],
                   c = quad[static_cast<std::size_t>((i + 2) % 4)];
      EXPECT_GE(a.x, -290);
      EXPECT_LE(a.x, 300);
      EXPECT_GE(a.y, -260);
      EXPECT_LE(a.y, 90);
      // Turning a corner about the origin keeps its distance, so this bound holds at every angle
      // of the motion.
      EXPECT_LE(std::hypot(a.x, a.y, kQuadZ), 383.0);
      // Cross product of two edges in a row; zero would mean three corners on one line.
      const int cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
      ASSERT_NE(cross, 0);
      if (!turn_sign) turn_sign = cross > 0 ? 1 : -1;
      EXPECT_EQ(cross > 0 ? 1 : -1, turn_sign);  // every corner turns the same way: convex
    }
  }
}

TEST(QuadAngles, FrameNUsesAnTwoNAndN) {
  QuadScene scene;
  // One step short of the wrap: A and C advance by 1 and B by 2, so all three reach 1024 and
  // become 0.
  scene.quad_angles = {1023, 1022, 1023};
  update_quad_angles(scene);
  EXPECT_EQ(scene.quad_angles, (std::array<std::uint16_t, 3>{0, 0, 0}));  // wrapped modulo 1024
  scene.quad_angles = {};
  for (int n = 0; n < 10; ++n) update_quad_angles(scene);
  EXPECT_EQ(scene.quad_angles, (std::array<std::uint16_t, 3>{10, 20, 10}));
  // The terms are those of the angles before the advance: frame 9.
  EXPECT_EQ(scene.rotation_terms.b.cos, rotation_1024::cos1024(rotation_1024::copies::letter_quads_cosine, 18));
  EXPECT_EQ(scene.rotation_terms.a.sin, rotation_1024::sin1024(rotation_1024::copies::letter_quads_cosine, 9));
}

TEST(QuadTransform, FrameZeroSeesThePlaneEdgeOnJustRightOfTheScreen) {
  QuadScene scene;
  init_letter_quads(scene);
  update_quad_angles(scene);  // all three angles 0
  QuadObject probe;
  probe.object_vertices[0] = {0, 0, rotation_1024::to_fixed(-10)};
  transform_quad(scene, probe);
  // At angle 0 a depth of -10 turns into x = 10 in 16.16 fixed point, and the projection halves it
  // to 5 columns right of the centre at 320.
  EXPECT_NEAR(probe.rotated_vertices[0].x / 65536.0, 10.0, 0.01);
  EXPECT_EQ(probe.projected_vertices[0], (rotation_1024::ScreenPoint{320 + 5, 100}));
  for (QuadObject& q : scene.quads) {
    transform_quad(scene, q);
    for (const auto& v : q.projected_vertices) {
      EXPECT_GE(v.column, 323);
      EXPECT_LE(v.column, 332);
    }
  }
}

TEST(QuadTransform, TheMotionKeepsEveryQuadOnTheScreenRowsAndEndsLeftOfIt) {
  // Over the 450 frames no quad goes wholly above or below the screen, and
  // in the last every corner lies left of column 0.
  QuadScene scene;
  init_letter_quads(scene);
  for (int n = 0; n < 450; ++n) {
    update_quad_angles(scene);
    for (QuadObject& q : scene.quads) {
      transform_quad(scene, q);
      find_quad_extent(q);
      // Overlapping rows 0 to 199 in part is enough.
      ASSERT_GE(q.bottom, 0) << n;
      ASSERT_LE(q.top, 199) << n;
      if (n == 449) {
        for (const auto& v : q.projected_vertices) ASSERT_LT(v.column, 0);
      }
    }
    // Moves after the frame, as the centre starts at 320: the last frame is drawn at -129, and
    // -130 remains.
    --scene.centre_x;
  }
  EXPECT_EQ(scene.centre_x, -130);
}

}  // namespace
