/*
 * Checks the geometry of the solid and the light cubes as they are built, before any rotation. A
 * face's winding is tested by taking the cross product of two of its edges and comparing its
 * direction with the sum of the face's corners, which points away from the origin. The solid must
 * pass in both shapes it morphs between, and its stored normals must match the target shape.
 */
#include <gtest/gtest.h>

#include "parts/showone/three_lights/scene.h"

namespace {

using three_lights::Point3;

// Uses long so that the products of coordinate differences are held in full until they are divided
// or compared.
struct Vec {
  long x, y, z;
};
Vec operator-(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
long dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The outward direction of a face of a solid centred on the origin: its
// corners' sum.
Vec corner_sum(const three_lights::FaceEntry& f, std::span<const Point3> v, int corners) {
  Vec s{0, 0, 0};
  for (int k = 0; k < corners; ++k) {
    const Point3 p = v[f.corners[static_cast<std::size_t>(k)]];
    s = {s.x + p.x, s.y + p.y, s.z + p.z};
  }
  return s;
}

TEST(Scene, SolidFacesAreWoundOutwardAndCarryTheTargetShapesNormals) {
  three_lights::ObjectRecord solid = three_lights::make_solid();
  // 38 points are the vertices followed by 24 normals, one for each face, which leaves 14
  // vertices.
  ASSERT_EQ(solid.point_count(), 38u);
  ASSERT_EQ(solid.faces.size(), 24u);
  for (std::size_t n = 0; n < solid.faces.size(); ++n) {
    const auto& f = solid.faces[n];
    EXPECT_EQ(f.colour, 129 + n);
    EXPECT_EQ(f.normal, n);
    EXPECT_EQ(f.state, three_lights::face_not_yet_drawn);
    EXPECT_EQ(f.corners[3], f.corners[0]) << "a triangle repeats p0";
    for (const auto* shape : {&three_lights::morph_source, &three_lights::morph_target}) {
      const Vec c = cross((*shape)[f.corners[1]] - (*shape)[f.corners[0]], (*shape)[f.corners[2]] - (*shape)[f.corners[0]]);
      EXPECT_GT(dot(c, corner_sum(f, *shape, 3)), 0) << "face " << n << " turns inward";
    }
    const auto& t = three_lights::morph_target;
    const Vec c = cross(t[f.corners[1]] - t[f.corners[0]], t[f.corners[2]] - t[f.corners[0]]);
    const Point3 stored = solid.normals()[n];
    // Normals are stored as the cross product divided by 100, each component truncated toward
    // zero.
    EXPECT_EQ(c.x / 100, stored.x) << n;
    EXPECT_EQ(c.y / 100, stored.y) << n;
    EXPECT_EQ(c.z / 100, stored.z) << n;
  }
  EXPECT_TRUE(std::equal(solid.vertices().begin(), solid.vertices().end(), three_lights::morph_source.begin()));
}

TEST(Scene, LightCubeFacesAreWoundOutwardInTheirTwoColours) {
  for (std::uint8_t first : three_lights::light_cube_first_colours) {
    const three_lights::ObjectRecord cube = three_lights::make_light_cube(first);
    EXPECT_FALSE(cube.lit);
    // Just the eight corners: an unlit cube carries no normals.
    ASSERT_EQ(cube.point_count(), 8u);
    // Offset of each face's colour from the cube's first one. With a first colour of 200, faces 1,
    // 2 and 3 use 201 and the others 200.
    const std::array<int, 6> colour_step = {0, 1, 1, 1, 0, 0};
    for (std::size_t n = 0; n < cube.faces.size(); ++n) {
      const auto& f = cube.faces[n];
      const auto v = cube.vertices();
      const Vec c = cross(v[f.corners[1]] - v[f.corners[0]], v[f.corners[2]] - v[f.corners[0]]);
      EXPECT_GT(dot(c, corner_sum(f, v, 4)), 0) << "face " << n;
      EXPECT_EQ(f.colour, first + colour_step[n]) << n;
    }
  }
}

}  // namespace
