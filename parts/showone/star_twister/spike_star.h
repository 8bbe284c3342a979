#pragma once
#include <array>
#include <cstdint>

#include "parts/shared/flat_triangle/triangle_edges.h"

// The spike star: 15 vertices turned in the screen plane, swayed sideways and
// projected at a varying depth into the star's drawing space (screen column =
// x - 100, page row = y - 200).
namespace star_twister {

struct StarMotion {
  std::int16_t angle = 0;     // angle_720 steps
  std::int16_t depth = 2000;  // depth offset
  std::int16_t sway = 0;      // sideways offset
  std::uint16_t depth_position = 0;
  std::uint16_t sway_position = 0;
};

using StarPoints = std::array<flat_triangle::Point, 15>;

StarPoints project_star(const StarMotion& motion);

// Angle + 5 (wrapping at 720), then the next depth and sway entries; they
// take effect in the next frame's projection.
void advance_star_motion(StarMotion& motion);

}  // namespace star_twister
