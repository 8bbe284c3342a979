/*
 * Turns each vertex, adds the view distance to its depth and converts x and y to screen positions
 * by perspective. Vertices are handled one by one and in order, so face indices into the input
 * also fit the output.
 */
#include "parts/showtwo/spiral_typewriter/projection.h"

#include <stdexcept>

#include "parts/shared/angle_720/projection_720.h"
#include "parts/shared/angle_720/rotate_720.h"

namespace spiral_typewriter {

namespace {

constexpr std::int32_t kViewDistance = 4500;
// This floor keeps the divisor positive for points at or behind the eye.
constexpr std::int16_t kNearest = 1000;
constexpr std::int16_t kCentreX = 5120;  // 160 << 5
constexpr std::int16_t kCentreY = 9600;  // 300 << 5: row 100, plus 200

// The pixel position of coordinate v at depth d (held at kNearest or more).
std::int16_t to_screen(std::int16_t v, std::int16_t d, std::int16_t centre) {
  return angle_720::to_drawing_space(angle_720::perspective(v, d, kViewDistance), centre);
}

}  // namespace

void project_vertices(std::span<const Vertex> vertices, Angles a, std::int16_t x_offset, std::int16_t depth_offset,
                      std::span<flat_triangle::Point> out) {
  // Checked before the loop, so a short output is left untouched.
  if (out.size() < vertices.size()) throw std::invalid_argument("project_vertices: output shorter than the vertices");
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vertex v = vertices[i];
    // Since the offset goes in before the turn, it swings the object around the origin instead of
    // sliding it sideways.
    const angle_720::Turned t = angle_720::turn_xyz(angle_720::add16(v.x, x_offset), v.y, v.z, a.x, a.y, a.z);
    std::int16_t d = angle_720::add16(angle_720::add16(t.z, depth_offset), static_cast<std::int16_t>(kViewDistance));
    // A turned z of -4000 with no offset gives 500, which is raised to 1000.
    if (d < kNearest) d = kNearest;
    out[i] = {to_screen(t.x, d, kCentreX), to_screen(t.y, d, kCentreY)};
  }
}

}  // namespace spiral_typewriter
