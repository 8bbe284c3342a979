/*
 * Supplies the fixed shapes of the scene and builds the object records that are later turned and
 * drawn. The solid starts as a cube and is blended vertex by vertex towards a star, so both shapes
 * list their points in one shared order and a single face table serves both. Its normals belong to
 * the star and are stored once, while the light cubes are unlit and carry vertices only.
 */
#include "parts/showone/three_lights/scene.h"

namespace three_lights {

// Entries 0 to 3 and 5 to 8 are the corners, 4 and 9 to 13 the side centres. morph_target has to
// keep this order, because the blend pairs entries by index.
const std::array<Point3, kSolidVertices> morph_source = {{
    {-40, 40, -40}, {40, 40, -40}, {40, -40, -40}, {-40, -40, -40}, {0, 0, -40},
    {-40, 40, 40},  {-40, -40, 40}, {40, -40, 40}, {40, 40, 40},    {0, 0, 40},
    {0, 40, 0},     {40, 0, 0},     {-40, 0, 0},   {0, -40, 0},
}};

const std::array<Point3, kSolidVertices> morph_target = {{
    {-100, 100, -100}, {100, 100, -100}, {100, -100, -100}, {-100, -100, -100}, {0, 0, -150},
    {-100, 100, 100},  {-100, -100, 100}, {100, -100, 100}, {100, 100, 100},    {0, 0, 150},
    {0, 150, 0},       {150, 0, 0},       {-150, 0, 0},     {0, -150, 0},
}};

namespace {

struct SolidFace {
  std::array<std::uint8_t, 3> corners;
  // For the first face p1 - p0 = (200, 0, 0) and p2 - p0 = (100, -100, -50); their product (0,
  // 10000, -20000) gives (0, 100, -200).
  Point3 normal;  // (p1 - p0) x (p2 - p0) of morph_target, divided by 100
};

// Each cube side split into four triangles meeting at its centre point.
constexpr std::array<SolidFace, kSolidFaces> solid_faces = {{
    {{0, 1, 4}, {0, 100, -200}},   {{1, 2, 4}, {100, 0, -200}},   {{3, 4, 2}, {0, -100, -200}},
    {{0, 4, 3}, {-100, 0, -200}},  {{8, 5, 9}, {0, 100, 200}},    {{5, 6, 9}, {-100, 0, 200}},
    {{6, 7, 9}, {0, -100, 200}},   {{7, 8, 9}, {100, 0, 200}},    {{5, 8, 10}, {0, 200, 100}},
    {{8, 1, 10}, {100, 200, 0}},   {{1, 0, 10}, {0, 200, -100}},  {{0, 5, 10}, {-100, 200, 0}},
    {{1, 8, 11}, {200, 100, 0}},   {{8, 7, 11}, {200, 0, 100}},   {{7, 2, 11}, {200, -100, 0}},
    {{1, 11, 2}, {200, 0, -100}},  {{5, 0, 12}, {-200, 100, 0}},  {{0, 3, 12}, {-200, 0, -100}},
    {{6, 12, 3}, {-200, -100, 0}}, {{5, 12, 6}, {-200, 0, 100}},  {{3, 2, 13}, {0, -200, -100}},
    {{2, 7, 13}, {100, -200, 0}},  {{7, 6, 13}, {0, -200, 100}},  {{3, 13, 6}, {-100, -200, 0}},
}};

// The +z corners run in another order than in morph_source, so corner numbers cannot be exchanged
// between the two face tables.
constexpr std::array<Point3, 8> light_cube_vertices = {{
    {-20, 20, -20}, {20, 20, -20}, {20, -20, -20}, {-20, -20, -20},
    {-20, 20, 20},  {20, 20, 20},  {20, -20, 20},  {-20, -20, 20},
}};

struct CubeFace {
  std::array<std::uint8_t, 4> corners;
  std::uint8_t colour_step;  // 0: the first colour, 1: the second
};

constexpr std::array<CubeFace, 6> light_cube_faces = {{
    {{0, 1, 2, 3}, 0},  // -z
    {{5, 4, 7, 6}, 1},  // +z
    {{1, 5, 6, 2}, 1},  // +x
    {{4, 0, 3, 7}, 1},  // -x
    {{4, 5, 1, 0}, 0},  // +y
    {{3, 2, 6, 7}, 0},  // -y
}};

}  // namespace

ObjectRecord make_solid() {
  ObjectRecord o;
  o.vertex_count = kSolidVertices;
  o.face_count = kSolidFaces;
  o.lit = 1;
  o.points.assign(morph_source.begin(), morph_source.end());
  for (std::size_t n = 0; n < kSolidFaces; ++n) {
    const SolidFace& f = solid_faces[n];
    // The normals go behind the 14 vertices, so face n's normal is points[14 + n], while e.normal
    // counts from the start of the normal list.
    o.points.push_back(f.normal);
    FaceEntry e;
    e.corners = {f.corners[0], f.corners[1], f.corners[2], f.corners[0]};
    // Colours 129 to 152, one for each face, so that a face can be shaded without changing
    // another.
    e.colour = static_cast<std::uint8_t>(kFirstFaceColour + n);
    e.normal = static_cast<std::uint8_t>(n);
    o.faces.push_back(e);
  }
  return o;
}

ObjectRecord make_light_cube(std::uint8_t first_colour) {
  ObjectRecord o;
  o.vertex_count = static_cast<std::uint16_t>(light_cube_vertices.size());
  o.face_count = static_cast<std::uint16_t>(light_cube_faces.size());
  o.points.assign(light_cube_vertices.begin(), light_cube_vertices.end());
  for (const CubeFace& f : light_cube_faces) {
    FaceEntry e;
    e.corners = f.corners;
    e.colour = static_cast<std::uint8_t>(first_colour + f.colour_step);
    o.faces.push_back(e);
  }
  return o;
}

}  // namespace three_lights
