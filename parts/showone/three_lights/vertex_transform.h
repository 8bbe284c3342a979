#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "parts/shared/rotation_1024/rotation.h"
#include "parts/showone/three_lights/scene.h"

// Placing the three lights' scene on the screen: the six turning angles, the
// rotation of an object's points with its position added, the projection with
// the part's growing view distance, the light positions and the depth order.
namespace three_lights {

// The projection's two variables: the divisor is Z + 256 + view_distance and
// rows count down from centre_row.
struct Projection {
  std::int16_t view_distance = 20;
  std::int16_t centre_row = 120;
};

using RotationSlots = std::array<rotation_1024::AngleTerms, 6>;

// The scene's per-frame state.
struct Scene {
  std::array<ObjectRecord, 4> objects{make_solid(), make_light_cube(200), make_light_cube(202),
                                      make_light_cube(204)};
  std::array<std::uint8_t, 4> object_list{solid_object, red_cube, green_cube, blue_cube};
  std::array<std::uint16_t, 6> part_angles{};  // 0-2 turn the objects, 3-5 the lights
  RotationSlots rotation_slots{};
  std::array<Point3, 3> light_position{};
  std::array<std::int32_t, 3> light_intensity{};  // red, green, blue; 0 to 63
  Projection projection;
  std::array<Point3, kMaxPoints> rotated_points{};
  std::array<ScreenPoint, kMaxPoints> projected_points{};
};

// The part's cos1024 and sin1024 on its own 65535 x cos quarter wave.
rotation_1024::Fixed cos1024(unsigned angle);
rotation_1024::Fixed sin1024(unsigned angle);

// Slot k := the sine and cosine of angle k, then angle k advances by 6 - k
// (modulo 1024), for k = 0 to 5: the slots hold the angles before the step.
void update_angles(Scene& scene);

// Rotates each point with three slots in the roles of the three rotations
// (as window cube's rotate_points), adds the translation to the integer parts
// and stores the floors into `rotated` and/or the projections into
// `projected` (either may be empty). Outputs must hold points.size() entries.
void transform_vertices(std::span<const Point3> points, const rotation_1024::RotationTerms& slots,
                        Point3 translation, const Projection& projection, std::span<Point3> rotated,
                        std::span<ScreenPoint> projected);

// Slots 0 to 2 or 3 to 5 as the three rotations.
rotation_1024::RotationTerms slots_from(const RotationSlots& slots, std::size_t first);

// The light vectors turned with slots 3 to 5 into light_position, then
// copied to the light cubes' positions.
void update_lights(Scene& scene);

// n passes of neighbour swaps over the first n entries of object_list: the
// larger position z first, equal z keeps its order.
void sort_objects_by_z(Scene& scene, std::size_t n);

}  // namespace three_lights
