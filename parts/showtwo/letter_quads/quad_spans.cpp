/*
 * Moves the quads over the picture by toggling pixels, so no copy of the background is needed. A
 * quad's projected corners become one span per row in its current table, which is clipped and
 * compared with the previous table to find the pixels to change. The previous table and its row
 * range must match what is on screen, so the tables swap only after the toggling.
 */
#include "parts/showtwo/letter_quads/quad_spans.h"

#include <algorithm>

#include "frame/vga/ports.h"
#include "parts/shared/polygon_edge/scan_edge.h"

namespace letter_quads {

namespace {

using polygon_edge::Span;

constexpr std::uint16_t kVideo = frame::vga::port::kVideoSegment;
constexpr std::uint8_t kToggle = 0x80;
constexpr Span kEmptySpan{kEmpty, kEmpty};

// Reads a column as unsigned, which turns the empty marker -1 into 65535, beyond every real
// column.
std::uint16_t u(std::int16_t v) { return static_cast<std::uint16_t>(v); }

void toggle_columns(pc::Machine& m, std::int16_t row, std::int16_t first, std::int16_t last) {
  if (first > last) return;
  toggle_span(m, row, {first, last});
}

void toggle_rows(pc::Machine& m, const SpanTable& table, int first, int last) {
  for (int r = first; r <= last; ++r) toggle_span(m, static_cast<std::int16_t>(r), table[static_cast<std::size_t>(r)]);
}

// A shared row: the symmetric difference of the two spans.
void toggle_row_difference(pc::Machine& m, std::int16_t row, Span now, Span before) {
  // An empty span also lands here: against 14 to 25, the test 25 < 65535 holds, so the real span
  // is toggled whole. Two empty spans fall through and give two empty ranges below.
  if (u(now.right) < u(before.left) || u(before.right) < u(now.left)) {  // disjoint, or touching
    toggle_span(m, row, now);
    toggle_span(m, row, before);
    return;
  }
  toggle_columns(m, row, std::min(now.left, before.left), static_cast<std::int16_t>(std::max(now.left, before.left) - 1));
  toggle_columns(m, row, static_cast<std::int16_t>(std::min(now.right, before.right) + 1), std::max(now.right, before.right));
}

// The band rules for frames whose row ranges overlap, as the script's motion
// guarantees: top band, shared rows, bottom band.
void toggle_bands(pc::Machine& m, QuadObject& q) {
  // Going from rows 50 to 100 to rows 48 to 103 toggles 48 and 49 from the new table, the
  // differences on 50 to 100, then 101 to 103 from the new table.
  const SpanTable& now = q.current();
  const SpanTable& before = q.previous();
  q.bottom_min = std::min(q.bottom, q.previous_bottom);
  q.bottom_max = std::max(q.bottom, q.previous_bottom);
  if (q.previous_top > q.top)
    toggle_rows(m, now, q.top, q.previous_top - 1);
  else if (q.previous_top < q.top)
    toggle_rows(m, before, q.previous_top, q.top - 1);
  for (int r = std::max(q.top, q.previous_top); r <= q.bottom_min; ++r)
    toggle_row_difference(m, static_cast<std::int16_t>(r), now[static_cast<std::size_t>(r)],
                          before[static_cast<std::size_t>(r)]);
  if (q.bottom_min == q.bottom_max) return;
  if (q.previous_bottom == q.bottom_min)
    toggle_rows(m, now, q.bottom_min + 1, q.bottom_max);
  else
    toggle_rows(m, before, q.bottom_min + 1, q.bottom_max);
}

// Leaving the screen wholly (above or below): the outline on screen is
// toggled back once, and the quad's return draws its whole outline.
void leave_screen(pc::Machine& m, QuadObject& q) {
  // The previous table still holds the outline on screen, because the swap comes later. Further
  // frames off screen find erased at 1 and toggle nothing; a second toggle would bring the outline
  // back.
  if (q.erased != 1 && q.first_frame == 0) erase_previous_quad(m, q);
  q.erased = 1;
  q.first_frame = 1;
}

}  // namespace

void toggle_span(pc::Machine& m, std::int16_t row, Span span) {
  // After clipping, a left end of -1 can only mean an empty row, since other negative left ends
  // have become 0.
  if (span.left == kEmpty || row < 0 || row > kLastRow) return;
  const std::int16_t first = std::max<std::int16_t>(span.left, 0);
  const std::int16_t last = std::min(span.right, kLastColumn);
  const std::uint16_t base = row_offset_table[static_cast<std::size_t>(row)];
  for (int x = first; x <= last; ++x) {
    const auto at = static_cast<std::uint16_t>(base + x);
    // The cast drops the carry: 200 + 128 = 328 is stored as 72, and another toggle gives 200
    // again.
    m.write8(kVideo, at, static_cast<std::uint8_t>(m.read8(kVideo, at) + kToggle));
  }
}

int find_quad_extent(QuadObject& q) {
  const int n = std::min<int>(q.vertex_mask + 1, 4);
  int top_vertex = 0;
  q.top = q.bottom = q.projected_vertices[0].row;
  for (int i = 1; i < n; ++i) {
    const std::int16_t y = q.projected_vertices[static_cast<std::size_t>(i)].row;
    if (y < q.top) {
      q.top = y;
      top_vertex = i;
    }
    q.bottom = std::max(q.bottom, y);
  }
  return top_vertex;
}

void clip_spans(QuadObject& q) {
  if (q.top > kLastRow) return;
  SpanTable& t = q.current();
  for (int r = q.top; r <= q.bottom; ++r) {
    Span& s = t[static_cast<std::size_t>(r)];
    // Which chain of edges lies on the left depends on the side the quad is seen from, so the ends
    // can arrive reversed. The tests below need them in order: -30 to 400 becomes 0 to 319, and
    // 330 to 350 becomes empty.
    if (s.left > s.right) std::swap(s.left, s.right);
    if (s.right > kLastColumn) {
      s.right = kLastColumn;
    } else if (s.right < 0) {
      s = kEmptySpan;
      continue;
    }
    if (s.left > kLastColumn)
      s = kEmptySpan;
    else if (s.left < 0)
      s.left = 0;
  }
}

void toggle_span_difference(pc::Machine& m, QuadObject& q) {
  // With no outline on screen the previous table is not consulted; the whole new outline goes on.
  if (q.first_frame == 1) {
    q.first_frame = 0;
    toggle_rows(m, q.current(), q.top, q.bottom);
    return;
  }
  if (q.top > q.previous_bottom || q.previous_top > q.bottom) {
    // Ranges that do not meet: the old outline off, the new one on.
    toggle_rows(m, q.previous(), q.previous_top, q.previous_bottom);
    toggle_rows(m, q.current(), q.top, q.bottom);
    return;
  }
  toggle_bands(m, q);
}

void erase_previous_quad(pc::Machine& m, QuadObject& q) {
  q.erased = 1;
  toggle_rows(m, q.previous(), q.previous_top, q.previous_bottom);
}

void swap_span_tables(QuadObject& q) {
  // Only the indices change places. The next frame then overwrites the older table, where just the
  // rows from top to bottom count, as others may hold stale spans.
  std::swap(q.current_table, q.previous_table);
  q.previous_top = q.top;
  q.previous_bottom = q.bottom;
}

void build_quad_spans(pc::Machine& m, QuadObject& q) {
  const int top_vertex = find_quad_extent(q);
  if (q.top < 0) {
    q.top = 0;
  } else if (q.top > kLastRow) {
    q.top = kRows;  // wholly below the screen
    leave_screen(m, q);
    return;
  }
  if (q.bottom < 0) {  // wholly above the screen
    leave_screen(m, q);
    return;
  }
  if (q.bottom > kLastRow) q.bottom = kLastRow;
  q.erased = 0;
  const auto& v = q.projected_vertices;
  // Two walks leave the top vertex in opposite directions round the ring, each filling one end of
  // the spans.
  for (const auto& [column, step] : {std::pair{polygon_edge::second_column, 1}, std::pair{polygon_edge::first_column, -1}}) {
    int i = top_vertex;
    int j;
    do {
      // The mask closes the ring both ways: 3 + 1 gives 0 and 0 - 1 gives 3. A walk stops at the
      // first vertex on or below the clipped bottom, which exists because bottom never exceeds the
      // lowest vertex's row.
      j = (i + step) & q.vertex_mask & 3;
      polygon_edge::scan_edge(polygon_edge::letter_quads_edges, q.current(), v[static_cast<std::size_t>(i)].column,
                              v[static_cast<std::size_t>(i)].row, v[static_cast<std::size_t>(j)].column,
                              v[static_cast<std::size_t>(j)].row, column);
      i = j;
    } while (v[static_cast<std::size_t>(j)].row < q.bottom);
  }
  clip_spans(q);
  toggle_span_difference(m, q);
}

void step_quad(pc::Machine& m, const QuadScene& scene, QuadObject& q) {
  transform_quad(scene, q);
  build_quad_spans(m, q);
  swap_span_tables(q);
}

}  // namespace letter_quads
