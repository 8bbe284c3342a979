#pragma once
#include <cstdint>
#include <span>

#include "parts/shared/flat_triangle/triangle_edges.h"
#include "parts/showtwo/spiral_typewriter/tables/spiral_tables.h"

// project_vertices: turns vertices about x, y and z in angle_720 steps and
// projects them. The screen centre is column 160 and row 100; y of a
// projected point is the screen row plus 200.
namespace spiral_typewriter {

struct Angles {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t z = 0;
};

// One point per vertex into `out` (which must be as long as `vertices`).
// `x_offset` is added to every x before turning; the depth is the turned z
// plus `depth_offset` plus 4500, held at 1000 when nearer. A quotient beyond
// 16 bits (which the stored motion never reaches) is held at the 16-bit limit.
void project_vertices(std::span<const Vertex> vertices, Angles a, std::int16_t x_offset, std::int16_t depth_offset,
                      std::span<flat_triangle::Point> out);

}  // namespace spiral_typewriter
