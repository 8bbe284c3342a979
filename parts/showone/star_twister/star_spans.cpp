/*
 * Fills one star triangle row by row and records what it drew, so that the page can be cleared
 * when it is next drawn. The shared span walk calls back with a row's place and its columns; the
 * callback draws them and appends a record. The position passes from one triangle to the next, so
 * several calls build one list.
 */
#include "parts/showone/star_twister/star_spans.h"

#include "parts/shared/flat_triangle/span_walk.h"
#include "parts/shared/flat_triangle/unchained_spans.h"
#include "parts/showone/star_twister/tables/fixed_tables.h"

namespace star_twister {

namespace {
constexpr flat_triangle::SpanClip kStarClip{.lo = 100, .hi = 419, .origin = 100};
constexpr std::int32_t kRowBytes = 80;
}  // namespace

std::size_t fill_triangle_spans_recorded(pc::Machine& m, std::uint16_t segment, const flat_triangle::SortedTriangle& t,
                                         std::span<const flat_triangle::EdgeRow> edges,
                                         flat_triangle::EraseSpanList& list, std::size_t position,
                                         std::uint8_t colour) {
  const int top = t.p[0].y;
  // A top row past the table lies far below the page's last drawn row.
  if (top < 0 || static_cast<std::size_t>(top) >= star_row_table.size()) return position;
  // The table is read once and later rows add 80 bytes: a top of 210 starts at 800, and i = 3
  // lands at 1040.
  const std::int32_t first_row = star_row_table[static_cast<std::size_t>(top)];
  flat_triangle::walk_triangle_spans(
      t, edges, kStarClip, kStarStopOffset,
      [&](int i, int) { return flat_triangle::RowPlace{first_row + kRowBytes * i}; },
      [&](std::int32_t row, int left, int right) {
        position = list.append(position, flat_triangle::fill_recorded_span(m, segment, row, left, right, colour));
      });
  return position;
}

void erase_star_spans(pc::Machine& m, std::uint16_t segment, const flat_triangle::EraseSpanList& list) {
  flat_triangle::erase_recorded_spans(m, segment, list);
}

}  // namespace star_twister
