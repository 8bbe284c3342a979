#pragma once
#include <array>
#include <cstdint>

#include "parts/shared/polygon_edge/span_table.h"
#include "parts/shared/rotation_1024/rotation.h"

// The letter quads' geometry: eight flat quads in object space that form the
// block letters F, L and Y, turned about three axes and projected once a
// frame around a centre column that drifts from the right edge to beyond the
// left.
namespace letter_quads {

inline constexpr int kQuads = 8;
inline constexpr int kRows = 200;
inline constexpr std::int16_t kLastRow = kRows - 1;
inline constexpr std::int16_t kStartCentreX = 320;

using SpanTable = std::array<polygon_edge::Span, kRows>;

// One quad and everything it keeps between frames.
struct QuadObject {
  std::uint8_t first_frame = 1;    // the first toggle draws the whole outline
  std::uint16_t vertex_mask = 3;   // vertex count - 1; also the ring's index mask
  std::array<rotation_1024::Point, 4> object_vertices{};
  std::array<rotation_1024::Point, 4> rotated_vertices{};
  std::array<rotation_1024::ScreenPoint, 4> projected_vertices{};
  std::array<SpanTable, 2> span_tables{};
  std::uint16_t current_table = 0;
  std::uint16_t previous_table = 1;
  std::int16_t top = 0, bottom = 0;
  std::int16_t previous_top = 0, previous_bottom = 0;
  std::int16_t bottom_min = 0, bottom_max = 0;
  std::uint8_t erased = 0;

  SpanTable& current() { return span_tables[current_table & 1]; }
  SpanTable& previous() { return span_tables[previous_table & 1]; }
  const SpanTable& current() const { return span_tables[current_table & 1]; }
  const SpanTable& previous() const { return span_tables[previous_table & 1]; }
};

// The quads' object-space corners: whole numbers, z -10, in ring order.
// F: spine, top arm, middle arm; L: spine, foot; Y: left arm, right arm,
// stem. A quad's spans include both end columns and its top and bottom rows,
// so two quads sharing an edge would both cover the pixels on it, and those
// would cancel. Arms and feet therefore start 2 units past their stems (about
// a pixel seen face-on) and the Y's arms meet 1 unit apart: seen face-on,
// from the front or the back, no two quads of a letter overlap and none
// leaves a gap beside its neighbour. Turned, a seam may still lose or gain a
// pixel on some rows.
struct Corner {
  std::int16_t x, y;
};
inline constexpr std::int16_t kQuadZ = -10;
inline constexpr std::array<std::array<Corner, 4>, kQuads> kQuadCorners = {{
    {{{-260, 90}, {-215, 90}, {-215, -230}, {-260, -230}}},
    {{{-213, 90}, {-108, 90}, {-108, 40}, {-213, 40}}},
    {{{-213, -40}, {-126, -40}, {-126, -90}, {-213, -90}}},
    {{{-72, 90}, {-27, 90}, {-27, -230}, {-72, -230}}},
    {{{-25, -180}, {81, -180}, {81, -230}, {-25, -230}}},
    {{{117, 90}, {162, 90}, {194, -49}, {171, -49}}},
    {{{225, 90}, {270, 90}, {216, -49}, {195, -49}}},
    {{{171, -51}, {216, -51}, {216, -230}, {171, -230}}},
}};

// Everything the part's geometry keeps.
struct QuadScene {
  std::array<QuadObject, kQuads> quads{};
  std::int16_t centre_x = kStartCentreX;
  std::array<std::uint16_t, 3> quad_angles{};  // A, B, C (angle_1024)
  rotation_1024::RotationTerms rotation_terms{};
};

// Writes every quad's object vertices from the stored corners.
void init_letter_quads(QuadScene& scene);

// The rotation terms from the current angles, then A += 1, B += 2, C += 1
// (each modulo 1024).
void update_quad_angles(QuadScene& scene);

// rotate_points then project_points over one quad's four vertices.
void transform_quad(const QuadScene& scene, QuadObject& quad);

}  // namespace letter_quads
