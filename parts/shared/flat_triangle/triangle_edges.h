#pragma once
#include <array>
#include <cstdint>
#include <span>

// The flat-triangle pipeline's set-up: three points become per-row x
// positions of the triangle's two sides, in 16.16 fixed point.
namespace flat_triangle {

struct Point {
  std::int16_t x;
  std::int16_t y;
  friend constexpr bool operator==(Point, Point) = default;
};

// Row k of a triangle (counted from its top row): x of the short side (first
// the top-middle edge, then the middle-bottom edge) and of the long side
// (top-bottom), integer part in the high 16 bits.
struct EdgeRow {
  std::int32_t short_side;
  std::int32_t long_side;
};

// The points sorted by y, top first; they stay available to the fill.
struct SortedTriangle {
  std::array<Point, 3> p;
  int rows() const { return p[2].y - p[0].y; }
};

// Sorts the points by y (three compare-exchange steps, signed and strict, so
// points with equal y keep their order) and fills `edges`. Rows past the end
// of `edges` are not written.
SortedTriangle setup_triangle_edges(Point p1, Point p2, Point p3, std::span<EdgeRow> edges);

// The integer part of a 16.16 value: its high 16 bits (the floor).
constexpr std::int16_t integer_part(std::int32_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(v) >> 16);
}

}  // namespace flat_triangle
