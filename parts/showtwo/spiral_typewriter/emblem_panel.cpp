/*
 * Moves and draws the two flat objects from the spiral's tables. Both go through the same scratch:
 * vertices are projected into its points, then each triangle's edges are set up and filled before
 * the next triangle overwrites them. One object must therefore be finished before the other is
 * projected.
 */
#include "parts/showtwo/spiral_typewriter/emblem_panel.h"

#include <span>

namespace spiral_typewriter {

namespace {

constexpr int kEmblemPlane = 2;
constexpr Angles kEmblemTurn{.x = 4, .y = 2, .z = 3};
constexpr std::int16_t kPanelTurnY = 500;  // 250 degrees
constexpr std::int16_t kPanelXOffset = 10000;

// One subtraction is enough for an angle of 0 to 719 and these small steps: 718 + 4 = 722 becomes
// 2.
std::int16_t turn(std::int16_t angle, std::int16_t by) {
  int a = angle + by;
  if (a >= 720) a -= 720;
  return static_cast<std::int16_t>(a);
}

flat_triangle::SortedTriangle set_up(DrawScratch& s, std::size_t a, std::size_t b, std::size_t c) {
  return flat_triangle::setup_triangle_edges(s.points[a], s.points[b], s.points[c], s.edges);
}

}  // namespace

void step_fly_in(EmblemState& e) {
  // From -11000 in steps of 10 the offset meets 0 exactly, after 1100 calls; a start that is no
  // multiple of the step would run past it.
  if (e.fly_in != 0) e.fly_in = static_cast<std::int16_t>(e.fly_in + kFlyInStep);
}

void draw_emblem(pc::Machine& m, std::uint16_t segment, EmblemState& e, PageEraseList& list, DrawScratch& s) {
  select_plane(m, kEmblemPlane);
  // Subtracting the negative offset pushes the emblem away, by 11000 before the first step and by
  // nothing once it has arrived.
  const auto depth = static_cast<std::int16_t>(emblem_depth_bob[e.bob] - e.fly_in);
  if (++e.bob >= kDepthBobEntries) e.bob = 0;
  e.angles.y = turn(e.angles.y, kEmblemTurn.y);
  e.angles.x = turn(e.angles.x, kEmblemTurn.x);
  e.angles.z = turn(e.angles.z, kEmblemTurn.z);
  project_vertices(emblem_vertices, e.angles, 0, depth, s.points);
  std::size_t position = 0;
  for (const Face& f : emblem_faces) {
    const flat_triangle::SortedTriangle t = set_up(s, f[0], f[1], f[2]);
    position = fill_triangle_spans_recorded(m, segment, t, s.edges, list, position);
  }
  // The position carried through all eight faces marks where this frame's records stop, so older
  // ones beyond it are not erased.
  list.end_at(position);
}

void project_panel(PanelState& p, DrawScratch& s) {
  // The index is not checked here: callers ask has_records() first.
  const PanelRecord r = panel_path[p.record++];
  const Angles a{.x = 0, .y = kPanelTurnY, .z = static_cast<std::int16_t>(r.angle)};
  project_vertices(panel_vertices, a, kPanelXOffset, r.depth, s.points);
}

void draw_panel(pc::Machine& m, std::uint16_t segment, DrawScratch& s) {
  for (std::size_t k = 0; k < kPanelTriangles; ++k) {
    const flat_triangle::SortedTriangle t = set_up(s, 3 * k, 3 * k + 1, 3 * k + 2);
    for (int plane = 0; plane < 2; ++plane) {
      // A mask of 03h fills the same pixels in planes 0 and 1, giving pixel value 3 where plane 2
      // is clear.
      if (!(panel_planes[k] & (1 << plane))) continue;
      select_plane(m, plane);
      fill_triangle_spans(m, segment, t, s.edges);
    }
  }
}

}  // namespace spiral_typewriter
