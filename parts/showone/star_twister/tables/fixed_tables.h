#pragma once
#include <array>
#include <cstdint>

namespace star_twister {

// The star's 15 vertices: spike k is (inner corner, tip, inner corner) at 3k.
struct Vertex {
  std::int16_t x, y, z;
};
inline constexpr std::size_t kStarVertices = 15;
extern const std::array<Vertex, kStarVertices> star_vertices;

// How many records the bar's cross-section advances after each row: 1 at
// every 4th entry from 103 to 499, every 3rd from 502 to 799 and every 2nd
// from 801 to 999; 0 elsewhere.
inline constexpr std::size_t kTwistSteps = 1000;
extern const std::array<std::uint8_t, kTwistSteps> twist_steps;

// Byte offset in the page of the row for the star's drawing-space y:
// (y - 200) x 80 for y = 0 to 450.
inline constexpr std::size_t kStarRowEntries = 451;
extern const std::array<std::int16_t, kStarRowEntries> star_row_table;

}  // namespace star_twister
