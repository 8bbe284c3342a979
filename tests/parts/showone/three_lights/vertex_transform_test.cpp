/*
 * Checks the per-frame arithmetic of a scene with one solid and three lights: turning and
 * projecting points, stepping the angles, placing the lights and ordering objects by depth.
 * update_angles fills the rotation slots of a Scene, and transform_vertices combines such terms
 * with a translation to give whole coordinates, screen points or both. Coordinates are floored and
 * pixels rounded, so the exact values expected here shift if the precision or the order of the
 * arithmetic changes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "parts/showone/three_lights/vertex_transform.h"

namespace {

using three_lights::Point3;
using three_lights::Scene;
using three_lights::ScreenPoint;

// At angle 0 the slots hold cosine 65535 and sine 0, not a full 65536, so even this rotation
// shrinks a coordinate slightly. update_angles has to run first because it fills the slots.
rotation_1024::RotationTerms identity_slots() {
  Scene s;  // all angles 0
  three_lights::update_angles(s);
  return three_lights::slots_from(s.rotation_slots, 0);
}

TEST(VertexTransform, AllAnglesZeroScaleBy65535And65536AndFloor) {
  EXPECT_EQ(three_lights::cos1024(0), 65535);
  EXPECT_EQ(three_lights::sin1024(256), 65535);
  EXPECT_EQ(three_lights::cos1024(512), -65535);
  const std::array<Point3, 3> points = {{{40, 40, -40}, {-40, 40, -40}, {0, 0, 0}}};
  std::array<Point3, 3> rotated{};
  three_lights::transform_vertices(points, identity_slots(), {}, {}, rotated, {});
  // 40 scaled by 65535/65536 is 39.999 and floors to 39, while -39.999 floors to -40, so opposite
  // corners come out with unequal sizes.
  EXPECT_EQ(rotated[0], (Point3{39, 39, -40}));
  EXPECT_EQ(rotated[1], (Point3{-40, 39, -40}));
  EXPECT_EQ(rotated[2], (Point3{0, 0, 0}));
}

TEST(VertexTransform, StartProjectionMatchesTheWindowCube) {
  // With view distance 20 and centre row 120 the divisor is the window
  // cube's Z + 276: its corners 0 and 2 land on the same pixels.
  const std::array<Point3, 2> points = {{{-40, 40, -40}, {40, -40, -40}}};
  std::array<ScreenPoint, 2> projected{};
  three_lights::transform_vertices(points, identity_slots(), {}, {.view_distance = 20, .centre_row = 120}, {},
                                   projected);
  // 256 * 39.999 / 236.001 is 43.4: column 128 - 43.4 = 84.6 rounds to 85, and row 120 - 43.4 =
  // 76.6 to 77.
  EXPECT_EQ(projected[0], (ScreenPoint{85, 77}));
  EXPECT_EQ(projected[1], (ScreenPoint{171, 163}));
}

TEST(VertexTransform, TranslationGoesToTheIntegerPartsAndTheProjectionFollowsItsVariables) {
  const std::array<Point3, 1> points = {{{40, 40, -40}}};
  std::array<Point3, 1> rotated{};
  std::array<ScreenPoint, 1> projected{};
  // Fractions kept: 39.999 + 10 still floors to 49, -39.999 + 300 to 260.
  three_lights::transform_vertices(points, identity_slots(), {10, -5, 300}, {.view_distance = 256, .centre_row = 319},
                                   rotated, projected);
  EXPECT_EQ(rotated[0], (Point3{49, 34, 260}));
  // 256 * 49.999 / (260.001 + 512) = 16.58 -> 17; 256 * 34.999 / 772.001 = 11.6 -> 12.
  EXPECT_EQ(projected[0], (ScreenPoint{128 + 17, 319 - 12}));
}

TEST(VertexTransform, AnglesAdvanceBySixDownToOneAndWrap) {
  Scene s;
  // The steps are 6, 5, 4, 3, 2 and 1, modulo 1024: 1020 + 6 = 1026 becomes 2, and 1023 + 1
  // becomes 0.
  s.part_angles = {1020, 1019, 1023, 0, 512, 1023};
  three_lights::update_angles(s);
  EXPECT_EQ(s.part_angles, (std::array<std::uint16_t, 6>{2, 0, 3, 3, 514, 0}));
  // The slots hold the angles from before the step.
  EXPECT_EQ(s.rotation_slots[3].cos, 65535);
  EXPECT_EQ(s.rotation_slots[3].sin, 0);
  EXPECT_EQ(s.rotation_slots[4].cos, -65535);
  EXPECT_EQ(s.rotation_slots[0].cos, three_lights::cos1024(1020));
  EXPECT_EQ(s.rotation_slots[0].sin, three_lights::sin1024(1020));
}

TEST(VertexTransform, LightsKeepTheirLengthAndReachTheirCubes) {
  Scene s;
  s.part_angles = {319, 271, 591, 0, 0, 0};
  for (int frame = 0; frame < 3780; ++frame) {
    three_lights::update_angles(s);
    three_lights::update_lights(s);
    for (std::size_t i = 0; i < 3; ++i) {
      const Point3 p = s.light_position[i];
      const double length = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
      // Positions are whole numbers, so the distance from the origin may stray by up to 2 from
      // 200.
      ASSERT_GE(length, 198.0) << frame << " light " << i;
      ASSERT_LE(length, 202.0) << frame << " light " << i;
      ASSERT_EQ(s.objects[1 + i].position, p);
    }
  }
  EXPECT_EQ(s.objects[three_lights::solid_object].position, (Point3{0, 0, 0}));
}

TEST(VertexTransform, DepthSortPutsFarObjectsFirstAndKeepsTies) {
  struct Case {
    // Indexed by object number, not by place in the list.
    std::array<std::int16_t, 4> z;  // position z of objects 0..3
    std::size_t n;
    std::array<std::uint8_t, 4> start;
    std::array<std::uint8_t, 4> expected;
  };
  const Case cases[] = {
      {{0, 100, -50, 0}, 2, {0, 1, 2, 3}, {1, 0, 2, 3}},
      {{0, 0, -50, 0}, 2, {0, 1, 2, 3}, {0, 1, 2, 3}},  // the solid and a cube on z = 0 keep their order
      {{0, 0, 0, 0}, 4, {3, 1, 0, 2}, {3, 1, 0, 2}},
      {{0, -10, 20, 30}, 4, {0, 1, 2, 3}, {3, 2, 0, 1}},  // the reverse order needs all passes
      {{0, -10, 20, 30}, 3, {0, 1, 2, 3}, {2, 0, 1, 3}},  // entries beyond n stay
  };
  for (const Case& c : cases) {
    Scene s;
    for (std::size_t i = 0; i < 4; ++i) s.objects[i].position.z = c.z[i];
    s.object_list = c.start;
    // Only the first n entries take part: in the last case object 3 has the largest z, 30, yet
    // stays at the end.
    three_lights::sort_objects_by_z(s, c.n);
    EXPECT_EQ(s.object_list, c.expected);
  }
}

}  // namespace
