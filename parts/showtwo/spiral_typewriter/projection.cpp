#include "parts/showtwo/spiral_typewriter/projection.h"

#include <algorithm>
#include <stdexcept>

#include "parts/angle_720/rotate_720.h"

namespace spiral_typewriter {

namespace {

constexpr std::int32_t kViewDistance = 4500;
constexpr std::int16_t kNearest = 1000;
constexpr std::int16_t kCentreX = 5120;  // 160 << 5
constexpr std::int16_t kCentreY = 9600;  // 300 << 5: row 100, plus 200

// (v x 4500) / d truncated toward zero, held to 16 bits.
std::int16_t perspective(std::int16_t v, std::int16_t d) {
  const std::int32_t q = std::int32_t{v} * kViewDistance / d;
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(q, -32768, 32767));
}

// Plus the centre (16-bit), 0 or below held at 0, then shifted down by 5.
std::int16_t to_screen(std::int16_t projected, std::int16_t centre) {
  std::int16_t v = angle_720::add16(projected, centre);
  if (v <= 0) v = 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v) >> 5);
}

}  // namespace

void project_vertices(std::span<const Vertex> vertices, Angles a, std::int16_t x_offset, std::int16_t depth_offset,
                      std::span<flat_triangle::Point> out) {
  if (out.size() < vertices.size()) throw std::invalid_argument("project_vertices: output shorter than the vertices");
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vertex v = vertices[i];
    const angle_720::Turned t = angle_720::turn_xyz(angle_720::add16(v.x, x_offset), v.y, v.z, a.x, a.y, a.z);
    std::int16_t d = angle_720::add16(angle_720::add16(t.z, depth_offset), static_cast<std::int16_t>(kViewDistance));
    if (d < kNearest) d = kNearest;
    out[i] = {to_screen(perspective(t.x, d), kCentreX), to_screen(perspective(t.y, d), kCentreY)};
  }
}

}  // namespace spiral_typewriter
