#pragma once
#include <algorithm>
#include <cstdint>
#include <span>

#include "parts/shared/flat_triangle/triangle_edges.h"

// The row walk that every copy of the span fill shares: for each row of a
// sorted triangle, find the row's place in the page, take the two edge x
// values, clip them to the copy's columns and hand the span to the copy's
// writer. The copies differ only in where rows lie, the clip and the writer.
namespace flat_triangle {

// Columns lo to hi are drawn; origin is subtracted from both ends afterwards
// (the star's drawing space starts 100 left of the screen).
struct SpanClip {
  int lo;
  int hi;
  int origin;
};

// Where a row lies: its byte offset in the page and a sideways shift added
// to both span ends.
struct RowPlace {
  std::int32_t offset;
  int shift = 0;
};

// rows(i, y) -> RowPlace for row i (0 at the top point) of drawing-space y;
// span(row_offset, left, right) with 0 <= left <= right <= hi - lo.
// A row whose offset is 0 or less is skipped; the first row whose offset
// reaches stop_offset ends the triangle. A row whose ends both lie beyond the
// same bound is skipped; otherwise each end is moved to the bound.
template <class Rows, class Span>
void walk_triangle_spans(const SortedTriangle& t, std::span<const EdgeRow> edges, const SpanClip& clip,
                         std::int32_t stop_offset, Rows&& rows, Span&& span) {
  const int count = std::min<int>(t.rows(), static_cast<int>(edges.size()));
  for (int i = 0; i < count; ++i) {
    const RowPlace place = rows(i, t.p[0].y + i);
    if (place.offset <= 0) continue;
    if (place.offset >= stop_offset) return;
    int a = integer_part(edges[i].short_side) + place.shift;
    int b = integer_part(edges[i].long_side) + place.shift;
    if (a < clip.lo && b < clip.lo) continue;
    if (a > clip.hi && b > clip.hi) continue;
    a = std::clamp(a, clip.lo, clip.hi) - clip.origin;
    b = std::clamp(b, clip.lo, clip.hi) - clip.origin;
    span(place.offset, std::min(a, b), std::max(a, b));
  }
}

}  // namespace flat_triangle
