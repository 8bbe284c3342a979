#pragma once
#include <cstdint>
#include <span>

#include "parts/shared/polygon_edge/span_table.h"

// The edge walk of a convex polygon: from corner (x1, y1) down to (x2, y2),
// one x per row into one column of a span table. Each copy differs only in
// the last row it walks (and so the table's size) and in which table it fills.
namespace polygon_edge {

struct EdgeWalkCopy {
  std::int16_t last_row;  // rows 0 to last_row are written; the table holds last_row + 1 rows
};

inline constexpr EdgeWalkCopy three_lights_edges{.last_row = 240};
inline constexpr EdgeWalkCopy letter_quads_edges{.last_row = 199};

// Writes one edge, walking downward (y2 >= y1):
//  - nothing when y1 > last_row or y2 < 0 (or when the edge runs upward);
//  - a flat edge (y1 = y2) writes x1 into its row;
//  - otherwise x starts at x1 with fraction 0 and steps by the 16.16 slope
//    ((x2 - x1) * 65536) / (y2 - y1), truncated toward zero; every row from y1
//    to min(y2, last_row) is stepped and rows 0 and below it get floor(x).
// Both end rows are written, so the next edge of a walk overwrites the shared
// corner's row with the same x.
// The table must hold at least last_row + 1 rows (std::invalid_argument).
void scan_edge(const EdgeWalkCopy& copy, std::span<Span> table, std::int16_t x1, std::int16_t y1,
               std::int16_t x2, std::int16_t y2, Column column);

// The 16.16 step per row of an edge with y2 > y1, as the walk uses it.
std::int32_t edge_slope(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

}  // namespace polygon_edge
