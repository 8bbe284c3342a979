/*
 * Turns the scene's angles into rotation terms and uses them to place points on the screen.
 * update_angles has to run first in a frame, since the slots it fills serve both the objects (0 to
 * 2) and the lights (3 to 5). The depth order relies on the positions that update_lights last
 * stored.
 */
#include "parts/showone/three_lights/vertex_transform.h"

#include <cassert>
#include <utility>

#include "parts/shared/rotation_1024/copies.h"

namespace three_lights {

namespace {

using rotation_1024::Fixed;

constexpr unsigned kTurn = 1024;

// A 16.16 value's integer part, its floor.
std::int16_t integer_part(Fixed v) { return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) >> 16); }

Fixed plus_whole(Fixed v, std::int16_t whole) {
  return static_cast<Fixed>(static_cast<std::uint32_t>(v) + (static_cast<std::uint32_t>(whole) << 16));
}

}  // namespace

Fixed cos1024(unsigned angle) { return rotation_1024::cos1024(rotation_1024::copies::three_lights_cosine, angle); }
Fixed sin1024(unsigned angle) { return rotation_1024::sin1024(rotation_1024::copies::three_lights_cosine, angle); }

void update_angles(Scene& scene) {
  for (std::size_t k = 0; k < 6; ++k) {
    std::uint16_t& a = scene.part_angles[k];
    scene.rotation_slots[k] = {cos1024(a), sin1024(a)};
    // The steps run from 6 for angle 0 down to 1 for angle 5; 1023 + 6 wraps to 5.
    a = static_cast<std::uint16_t>((a + 6 - k) % kTurn);
  }
}

rotation_1024::RotationTerms slots_from(const RotationSlots& slots, std::size_t first) {
  return {slots[first], slots[first + 1], slots[first + 2]};
}

void transform_vertices(std::span<const Point3> points, const rotation_1024::RotationTerms& slots,
                        Point3 translation, const Projection& projection, std::span<Point3> rotated,
                        std::span<ScreenPoint> projected) {
  assert(rotated.empty() || rotated.size() >= points.size());
  assert(projected.empty() || projected.size() >= points.size());
  const rotation_1024::ProjectionCopy lens =
      rotation_1024::copies::three_lights_projection(projection.view_distance, projection.centre_row);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point3 p = points[i];
    rotation_1024::Point q = rotation_1024::rotate_point(
        rotation_1024::copies::three_lights_rotation, slots,
        {rotation_1024::to_fixed(p.x), rotation_1024::to_fixed(p.y), rotation_1024::to_fixed(p.z)});
    // The position is added after the rotation, so an object turns about its own centre. The
    // fraction stays in q for the projection.
    q = {plus_whole(q.x, translation.x), plus_whole(q.y, translation.y), plus_whole(q.z, translation.z)};
    // The floor rounds towards minus infinity, so -0.25 is stored as -1.
    if (!rotated.empty()) rotated[i] = {integer_part(q.x), integer_part(q.y), integer_part(q.z)};
    if (!projected.empty()) {
      const rotation_1024::ScreenPoint s = rotation_1024::project_point(lens, q);
      projected[i] = {s.column, s.row};
    }
  }
}

void update_lights(Scene& scene) {
  transform_vertices(light_vectors, slots_from(scene.rotation_slots, 3), {}, scene.projection, scene.light_position,
                     {});
  // Writes objects 1 to 3 only; the solid stays at the origin, so adding its position leaves its
  // normals unchanged.
  for (std::size_t i = 0; i < 3; ++i) scene.objects[red_cube + i].position = scene.light_position[i];
}

// A larger z means a larger divisor and so a farther object, which is drawn first and covered by
// nearer ones. Positions z of 0, 150 and -80 turn the list 0, 1, 2 into 1, 0, 2.
void sort_objects_by_z(Scene& scene, std::size_t n) {
  assert(n <= scene.object_list.size());
  auto z = [&](std::size_t j) { return scene.objects[scene.object_list[j]].position.z; };
  for (std::size_t pass = 0; pass < n; ++pass) {
    // Writing j + 1 < n rather than j < n - 1 keeps the unsigned bound from wrapping when n is 0.
    for (std::size_t j = 0; j + 1 < n; ++j) {
      if (z(j) < z(j + 1)) std::swap(scene.object_list[j], scene.object_list[j + 1]);
    }
  }
}

}  // namespace three_lights
