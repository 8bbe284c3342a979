#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "parts/shared/flat_triangle/triangle_edges.h"
#include "parts/showtwo/wobble_cube/tables/wobble_tables.h"
#include "platform/core/machine.h"

// The wobble cube's cube: turned about three axes in angle_720 steps, its
// faces shaded by how squarely they face the viewer, every projected row
// shifted sideways by a travelling sine wave and placed on the screen through
// the frame's squash table.
namespace wobble_cube {

inline constexpr std::size_t kEdgeRows = 500;
inline constexpr std::int32_t kStopOffset = 0x4AB0;  // screen row 239
inline constexpr std::int16_t kHiddenBelow = 521;    // dz of 520 or less: not drawn
inline constexpr std::uint16_t kSwayPhases = 201;

struct ProjectedPoint {
  std::int16_t sx;     // screen column
  std::int16_t sy;     // projected row (the squash tables cover 0 to 350)
  std::int16_t depth;  // d of the projection
  friend bool operator==(const ProjectedPoint&, const ProjectedPoint&) = default;
};
using ProjectedCube = std::array<ProjectedPoint, kCubeVertices>;

struct CubeMotion {
  std::int16_t ax = 1;
  std::int16_t ay = 1;
  std::int16_t az = 80;
  std::uint16_t squash_position = 0;  // next entry of the squash cycle
  std::uint16_t sway_phase = 0;       // k: 1 to 201 once the first frame has begun
  std::uint8_t squash_table = 0;      // the table of the current frame
};

// The 20 vertices turned by the three angles and projected: depth d =
// turned z + 8550, no limit; the cube's centre lands on column 160 and
// projected row 220.
ProjectedCube project_cube(std::int16_t ax, std::int16_t ay, std::int16_t az);

// A face record's colour from dz = depth(centre) - depth(tip): nothing when
// dz is 520 or less (turned away or nearly edge-on), else colour base +
// (dz >> 7), ramp entry 4 to 15.
std::optional<std::uint8_t> face_colour(std::int16_t dz, std::uint8_t colour_base);

// Fills the sorted triangle in `colour` into the page at `segment`: projected
// row y goes to entry y of `table`, shifted by row_sway[k + y]; spans are
// clipped to columns 0 to 319, rows at offset 0 or above skipped and the first
// at screen row 239 or below ends the triangle.
void fill_triangle_spans(pc::Machine& m, std::uint16_t segment, const flat_triangle::SortedTriangle& t,
                         std::span<const flat_triangle::EdgeRow> edges, const SquashTable& table,
                         std::uint16_t sway_phase, std::uint8_t colour);

// One frame's cube: moves the squash cycle, the sway phase and the angles
// on, projects, and fills each face record that faces the viewer.
void draw_wobble_cube(pc::Machine& m, std::uint16_t segment, CubeMotion& motion,
                      std::array<flat_triangle::EdgeRow, kEdgeRows>& edges);

}  // namespace wobble_cube
