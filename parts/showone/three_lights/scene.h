#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The three lights' scene: the morphing solid, the three light cubes that
// orbit it, and the fixed shapes they are made from.
namespace three_lights {

struct Point3 {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t z = 0;
  friend constexpr bool operator==(Point3, Point3) = default;
};

struct ScreenPoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
  friend constexpr bool operator==(ScreenPoint, ScreenPoint) = default;
};

// What the face drawer last did with a face that faced the viewer.
enum FaceState : std::uint8_t {
  face_filled = 0,
  face_not_yet_drawn = 1,  // the stored start value
  face_below_screen = 2,   // its highest corner lies below row 240
  face_above_screen = 3,   // its lowest corner lies on row 0 or above
};

struct FaceEntry {
  std::uint8_t state = face_not_yet_drawn;
  std::array<std::uint8_t, 4> corners{};  // p0..p3; a triangle repeats p0 as p3
  std::int16_t bottom = 0;                // written by the face drawer, unclamped
  std::int16_t top = 0;
  std::uint8_t colour = 0;
  std::uint8_t normal = 0;  // index into the normal list; read only for lit objects
};

struct ObjectRecord {
  std::uint16_t vertex_count = 0;
  std::uint16_t face_count = 0;
  std::uint8_t lit = 0;  // non-zero: one normal per face, face colours set by the lights
  Point3 position;
  // The vertex list, followed by the normal list when lit: the transform
  // takes both in one pass.
  std::vector<Point3> points;
  std::vector<FaceEntry> faces;

  std::span<Point3> vertices() { return std::span(points).first(vertex_count); }
  std::span<const Point3> vertices() const { return std::span(points).first(vertex_count); }
  std::span<const Point3> normals() const {
    return lit ? std::span(points).subspan(vertex_count, face_count) : std::span<const Point3>{};
  }
  // Vertices, plus normals when lit.
  std::size_t point_count() const { return vertex_count + (lit ? face_count : 0u); }
};

inline constexpr std::size_t kSolidVertices = 14;
inline constexpr std::size_t kSolidFaces = 24;
inline constexpr std::size_t kMaxPoints = kSolidVertices + kSolidFaces;  // 38
inline constexpr std::uint8_t kFirstFaceColour = 129;                   // face n has colour 129 + n

// The solid's vertices at the start (a cube of +-40 with its face centres)
// and at the end of the morph (a cube of +-100 with its face centres pushed
// out to +-150, a star).
extern const std::array<Point3, kSolidVertices> morph_source;
extern const std::array<Point3, kSolidVertices> morph_target;

// The solid: lit, at the origin, 24 triangles wound outward, holding
// morph_source.
ObjectRecord make_solid();

// A light cube of +-20 with six quad faces in its two colours: first_colour
// on -z, +y, -y and first_colour + 1 on +z, +x, -x.
ObjectRecord make_light_cube(std::uint8_t first_colour);

enum ObjectId : std::uint8_t { solid_object = 0, red_cube = 1, green_cube = 2, blue_cube = 3 };
inline constexpr std::array<std::uint8_t, 3> light_cube_first_colours = {200, 202, 204};

// The three lights' directions before rotation, length 200: red (0, 0, -200),
// green (-200, 0, 0), blue (0, -200, 0).
inline constexpr std::array<Point3, 3> light_vectors = {{{0, 0, -200}, {-200, 0, 0}, {0, -200, 0}}};

}  // namespace three_lights
