#pragma once
#include <array>
#include <cstdint>

#include "parts/shared/flat_triangle/triangle_edges.h"
#include "parts/showtwo/spiral_typewriter/planar_spans.h"
#include "parts/showtwo/spiral_typewriter/projection.h"
#include "platform/core/machine.h"

// The two flat objects of the spiral typewriter: the emblem, four tumbling
// squares that fly in from the distance into plane 2 and are erased through
// each page's list, and the folded panel, which circles the screen centre in
// planes 0 and 1 and is never erased, so that every page keeps its trail.
namespace spiral_typewriter {

inline constexpr std::int16_t kFlyInStart = -11000;
inline constexpr std::int16_t kFlyInStep = 10;

struct EmblemState {
  Angles angles;                      // Ax, Ay, Az
  std::int16_t fly_in = kFlyInStart;  // raised by 10 a frame until 0
  std::uint16_t bob = 0;              // next entry of the depth bob
};

struct PanelState {
  std::uint16_t record = 0;  // next record of the panel's path
  bool has_records() const { return record < kPanelPathRecords; }
};

// Scratch of one triangle: the projected points and the edge buffer.
struct DrawScratch {
  std::array<flat_triangle::Point, kEmblemVertices> points{};  // 16 emblem or 15 panel vertices
  std::array<flat_triangle::EdgeRow, kEdgeRows> edges{};
};

// The fly-in offset, raised by 10 while it is not 0.
void step_fly_in(EmblemState& e);

// Selects plane 2; depth offset := the bob entry minus the fly-in offset (the
// bob moves on, wrapping after entry 200); Ay += 2, Ax += 4, Az += 3; then the
// eight faces are filled and recorded into `list` from its start, and the
// list is ended.
void draw_emblem(pc::Machine& m, std::uint16_t segment, EmblemState& e, PageEraseList& list, DrawScratch& s);

// Takes the panel's next path record and projects its vertices with Ax = 0,
// Ay = 500, Az = the record's angle, x offset 10000 and the record's depth.
void project_panel(PanelState& p, DrawScratch& s);

// Fills T1 to T5 from the projected panel: each triangle set up once, then
// filled once into each of its planes in turn.
void draw_panel(pc::Machine& m, std::uint16_t segment, DrawScratch& s);

}  // namespace spiral_typewriter
