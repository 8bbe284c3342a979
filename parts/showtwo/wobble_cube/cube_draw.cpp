/*
 * Advances the cube's motion by one frame, projects its points and fills the triangles that face
 * the viewer. Depths from the projection serve twice: for perspective and, as the difference
 * between a face's centre and its normal tip, for both visibility and shade. The squash and sway
 * act only while spans are filled, so the triangle edges are built from the undistorted
 * projection.
 */
#include "parts/showtwo/wobble_cube/cube_draw.h"

#include <algorithm>

#include "parts/shared/angle_720/projection_720.h"
#include "parts/shared/angle_720/rotate_720.h"
#include "parts/shared/flat_triangle/span_walk.h"
#include "parts/shared/flat_triangle/unchained_spans.h"

namespace wobble_cube {

namespace {

constexpr std::int32_t kViewDistance = 6500;
constexpr std::int16_t kDepthOffset = 2050;
// Centres are given in 32nds of a pixel.
constexpr std::int16_t kCentreX = 5120;  // 160 << 5
constexpr std::int16_t kCentreY = 7040;  // 220 << 5
constexpr flat_triangle::SpanClip kScreenClip{.lo = 0, .hi = 319, .origin = 0};
constexpr std::uint16_t kSquashStep = 4;

// The pixel position of coordinate v at depth d.
std::int16_t to_screen(std::int16_t v, std::int16_t d, std::int16_t centre) {
  return angle_720::to_drawing_space(angle_720::perspective(v, d, kViewDistance), centre);
}

// A single subtraction is enough because angles stay in 0 to 719 and the steps are small: 719 + 3
// gives 2.
std::int16_t turn(std::int16_t angle, int by) {
  int a = angle + by;
  if (a >= 720) a -= 720;
  return static_cast<std::int16_t>(a);
}

}  // namespace

ProjectedCube project_cube(std::int16_t ax, std::int16_t ay, std::int16_t az) {
  ProjectedCube out{};
  for (std::size_t i = 0; i < cube_vertices.size(); ++i) {
    const Vertex v = cube_vertices[i];
    const angle_720::Turned t = angle_720::turn_xyz(v.x, v.y, v.z, ax, ay, az);
    // No point lies more than 4000 from the cube's centre, so the depth stays between about 4550
    // and 12550 and never gets near zero.
    const std::int16_t d =
        angle_720::add16(angle_720::add16(t.z, kDepthOffset), static_cast<std::int16_t>(kViewDistance));
    out[i] = {to_screen(t.x, d, kCentreX), to_screen(t.y, d, kCentreY), d};
  }
  return out;
}

std::optional<std::uint8_t> face_colour(std::int16_t dz, std::uint8_t colour_base) {
  // A tip nearer than its centre gives a positive dz, at most about 2000. With base 16, 521 gives
  // 16 + 4 = 20 and 2000 gives 16 + 15 = 31.
  if (dz < kHiddenBelow) return std::nullopt;
  return static_cast<std::uint8_t>(colour_base + (dz >> 7));
}

void fill_triangle_spans(pc::Machine& m, std::uint16_t segment, const flat_triangle::SortedTriangle& t,
                         std::span<const flat_triangle::EdgeRow> edges, const SquashTable& table,
                         std::uint16_t sway_phase, std::uint8_t colour) {
  flat_triangle::walk_triangle_spans(
      t, edges, kScreenClip, kStopOffset,
      [&](int, int y) {
        // Rows beyond the table lie below everything the cube reaches.
        if (y < 0) return flat_triangle::RowPlace{0};
        if (static_cast<std::size_t>(y) >= table.size()) return flat_triangle::RowPlace{kStopOffset};
        // For phases up to 201 and rows up to 350 the sum is at most 551, inside the 603 entries;
        // the minimum only matters for larger phases.
        const std::size_t sway = std::min<std::size_t>(sway_phase + static_cast<std::size_t>(y), row_sway.size() - 1);
        return flat_triangle::RowPlace{table[static_cast<std::size_t>(y)], row_sway[sway]};
      },
      [&](std::int32_t row, int left, int right) {
        flat_triangle::fill_recorded_span(m, segment, row, left, right, colour);
      });
}

void draw_wobble_cube(pc::Machine& m, std::uint16_t segment, CubeMotion& c,
                      std::array<flat_triangle::EdgeRow, kEdgeRows>& edges) {
  // The table is taken before the position moves. Positions run 0, 4, up to 396 and back to 0, a
  // cycle of 100 frames.
  c.squash_table = squash_sequence[c.squash_position];
  c.squash_position = static_cast<std::uint16_t>(c.squash_position + kSquashStep);
  if (c.squash_position >= kSquashSequenceEntries) c.squash_position = 0;
  // The phase runs from 1 to 201, one full period of the wave, so the step from 201 back to 1
  // shows no jump.
  if (++c.sway_phase > kSwayPhases) c.sway_phase = 1;
  c.ay = turn(c.ay, 1);
  c.ax = turn(c.ax, 3);
  c.az = turn(c.az, 2);
  const ProjectedCube p = project_cube(c.ax, c.ay, c.az);
  const SquashTable& table = squash_tables[c.squash_table];
  // Visible faces of a cube never cover each other, so the records need no sorting by depth.
  for (const CubeFaceRecord& f : cube_face_records) {
    const std::optional<std::uint8_t> colour =
        face_colour(static_cast<std::int16_t>(p[f.centre].depth - p[f.tip].depth), f.colour_base);
    if (!colour) continue;
    const auto point = [&](std::uint8_t v) { return flat_triangle::Point{p[v].sx, p[v].sy}; };
    // The edge rows are scratch space overwritten for each triangle, so each must be filled before
    // the next is set up.
    const flat_triangle::SortedTriangle t =
        flat_triangle::setup_triangle_edges(point(f.corners[0]), point(f.corners[1]), point(f.corners[2]), edges);
    fill_triangle_spans(m, segment, t, edges, table, c.sway_phase, *colour);
  }
}

}  // namespace wobble_cube
