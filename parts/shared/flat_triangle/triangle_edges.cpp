#include "parts/shared/flat_triangle/triangle_edges.h"

#include <utility>

namespace flat_triangle {

namespace {

enum class Side { short_side, long_side };

// Entries k = 0 to dy - 1 of the edge from a to b: xa + k x slope, where the
// slope is (dx x 65536) / dy truncated toward zero. The first entry is exactly
// xa. A horizontal edge writes nothing.
void fill_edge(std::span<EdgeRow> edges, Side side, int first_row, Point a, Point b) {
  const int dy = b.y - a.y;
  if (dy <= 0) return;
  const std::int32_t dx_fixed =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(b.x) - a.x) << 16);
  const std::int32_t slope = dx_fixed / dy;
  const std::uint32_t start = static_cast<std::uint32_t>(static_cast<std::int32_t>(a.x)) << 16;
  std::uint32_t accumulator = 0;
  for (int k = 0; k < dy; ++k) {
    const std::size_t row = static_cast<std::size_t>(first_row + k);
    if (row >= edges.size()) return;
    const auto entry = static_cast<std::int32_t>(accumulator + start);
    if (side == Side::short_side) {
      edges[row].short_side = entry;
    } else {
      edges[row].long_side = entry;
    }
    accumulator += static_cast<std::uint32_t>(slope);
  }
}

}  // namespace

SortedTriangle setup_triangle_edges(Point p1, Point p2, Point p3, std::span<EdgeRow> edges) {
  if (p1.y > p2.y) std::swap(p1, p2);
  if (p2.y > p3.y) {
    std::swap(p2, p3);
    if (p1.y > p2.y) std::swap(p1, p2);
  }
  fill_edge(edges, Side::short_side, 0, p1, p2);
  fill_edge(edges, Side::short_side, p2.y - p1.y, p2, p3);
  fill_edge(edges, Side::long_side, 0, p1, p3);
  return SortedTriangle{{p1, p2, p3}};
}

}  // namespace flat_triangle
