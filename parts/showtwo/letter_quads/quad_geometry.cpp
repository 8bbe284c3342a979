/*
 * Turns stored flat corners into screen positions. The corners are written once as fixed-point
 * points; after that, a frame computes one set of rotation terms, which the quads share as each is
 * rotated and projected. The angles must therefore be updated once per frame, before the first
 * quad is transformed.
 */
#include "parts/showtwo/letter_quads/quad_geometry.h"

#include <algorithm>

#include "parts/shared/rotation_1024/copies.h"

namespace letter_quads {

namespace {

namespace copies = rotation_1024::copies;

}  // namespace

void init_letter_quads(QuadScene& scene) {
  for (int q = 0; q < kQuads; ++q) {
    auto& quad = scene.quads[static_cast<std::size_t>(q)];
    for (int v = 0; v < 4; ++v) {
      const Corner c = kQuadCorners[static_cast<std::size_t>(q)][static_cast<std::size_t>(v)];
      quad.object_vertices[static_cast<std::size_t>(v)] = {rotation_1024::to_fixed(c.x), rotation_1024::to_fixed(c.y),
                                                           rotation_1024::to_fixed(kQuadZ)};
    }
  }
}

void update_quad_angles(QuadScene& scene) {
  auto& [a, b, c] = scene.quad_angles;
  // The terms are taken before the angle advances, so the first frame shows angle 0. The mask
  // wraps a full turn: B at 1022 goes to 1024, kept as 0.
  scene.rotation_terms.c = rotation_1024::angle_terms(copies::letter_quads_cosine, c);
  c = static_cast<std::uint16_t>((c + 1) & 0x3FF);
  scene.rotation_terms.b = rotation_1024::angle_terms(copies::letter_quads_cosine, b);
  b = static_cast<std::uint16_t>((b + 2) & 0x3FF);
  scene.rotation_terms.a = rotation_1024::angle_terms(copies::letter_quads_cosine, a);
  a = static_cast<std::uint16_t>((a + 1) & 0x3FF);
}

void transform_quad(const QuadScene& scene, QuadObject& quad) {
  // A mask of 3 gives 4 points; the min keeps a larger mask inside the arrays.
  const std::size_t n = std::min<std::size_t>(quad.vertex_mask + 1u, quad.object_vertices.size());
  rotation_1024::rotate_points(copies::letter_quads_rotation, scene.rotation_terms,
                               std::span(quad.object_vertices).first(n), quad.rotated_vertices);
  rotation_1024::project_points(copies::letter_quads_projection(scene.centre_x),
                                std::span<const rotation_1024::Point>(quad.rotated_vertices).first(n),
                                quad.projected_vertices);
}

}  // namespace letter_quads
