/*
 * Fills triangles as horizontal spans into one bit plane and clears recorded spans again. A shared
 * walk finds the first row from the triangle's top point and passes each clipped span to the
 * writer, which returns a record that the recording variant appends to a page's list. Fills work
 * in whichever plane was selected last, so select_plane must come before them; erasing selects its
 * own plane.
 */
#include "parts/showtwo/spiral_typewriter/planar_spans.h"

#include "frame/vga/ports.h"
#include "parts/shared/flat_triangle/span_walk.h"
#include "parts/showtwo/spiral_typewriter/tables/spiral_tables.h"

namespace spiral_typewriter {

namespace {

namespace port = frame::vga::port;

constexpr std::uint16_t kGraphics = 0x3CE;
constexpr std::uint8_t kGcReadMap = 0x04;
constexpr std::uint8_t kGcMode = 0x05;
constexpr int kEmblemPlane = 2;
// Clipping to columns 0 to 319 also keeps both mask table lookups within their 328 entries.
constexpr flat_triangle::SpanClip kScreenClip{.lo = 0, .hi = 319, .origin = 0};

// The read returns the selected plane's byte, so pixels already set by a neighbouring triangle in
// the same byte survive.
void or_byte(pc::Machine& m, std::uint16_t segment, std::uint16_t offset, std::uint8_t bits) {
  const std::uint8_t v = m.read8(segment, offset);
  m.write8(segment, offset, static_cast<std::uint8_t>(v | bits));
}

// Writes columns left to right of the row at `row` and returns its record.
flat_triangle::SpanRecord write_planar_span(pc::Machine& m, std::uint16_t segment, std::int32_t row, int left,
                                            int right) {
  // Columns 10 to 29 touch bytes 1 to 3: the left mask is 3Fh, the middle byte FFh and the right
  // mask FCh, recorded as {row + 1, 2}.
  const int first = left >> 3;
  const int last = right >> 3;
  const auto at = [&](int byte) { return static_cast<std::uint16_t>(row + byte); };
  const std::uint8_t lmask = left_bit_masks[static_cast<std::size_t>(left)];
  const std::uint8_t rmask = right_bit_masks[static_cast<std::size_t>(right)];
  // Within one byte both ends must hold at once: columns 10 to 13 give 3Fh AND FCh = 3Ch. Two
  // separate ORs would fill the whole byte.
  if (first == last) {
    or_byte(m, segment, at(first), lmask & rmask);
    return {at(first), 1};
  }
  or_byte(m, segment, at(first), lmask);
  // The whole bytes between are few (a row is 40 bytes): one store each
  // costs less than setting up a batch.
  for (int b = first + 1; b < last; ++b) m.write8(segment, at(b), 0xFF);
  or_byte(m, segment, at(last), rmask);
  // The count is one less than the bytes written, and erasing makes up for it with its extra
  // dword.
  return {at(first), static_cast<std::uint16_t>(last - first)};
}

// Walks the triangle's rows and hands each clipped span to `span`.
template <class Span>
void walk(const flat_triangle::SortedTriangle& t, std::span<const flat_triangle::EdgeRow> edges, Span&& span) {
  const int top = t.p[0].y;
  // A top point below the table's last row lies far below the screen.
  if (top < 0 || static_cast<std::size_t>(top) >= spiral_row_table.size()) return;
  // A top point at y 190 gives (190 - 200) x 40 = -400, ten rows above the page; adding 40 per row
  // brings the later rows onto it.
  const std::int32_t first_row = spiral_row_table[static_cast<std::size_t>(top)];
  flat_triangle::walk_triangle_spans(
      t, edges, kScreenClip, kPageBytes,
      [&](int i, int) { return flat_triangle::RowPlace{first_row + kRowBytes * i}; }, span);
}

}  // namespace

// Writes and reads are steered by separate registers. Both must name the same plane, or or_byte
// would merge in another plane's bits.
void select_plane(pc::Machine& m, int plane) {
  port::set_map_mask(m, static_cast<std::uint8_t>(1 << plane));
  m.out16(kGraphics, port::pair(kGcMode, 0x00));
  m.out16(kGraphics, port::pair(kGcReadMap, static_cast<std::uint8_t>(plane)));
}

void fill_triangle_spans(pc::Machine& m, std::uint16_t segment, const flat_triangle::SortedTriangle& t,
                         std::span<const flat_triangle::EdgeRow> edges) {
  walk(t, edges, [&](std::int32_t row, int left, int right) { write_planar_span(m, segment, row, left, right); });
}

std::size_t fill_triangle_spans_recorded(pc::Machine& m, std::uint16_t segment, const flat_triangle::SortedTriangle& t,
                                         std::span<const flat_triangle::EdgeRow> edges, PageEraseList& list,
                                         std::size_t position) {
  walk(t, edges, [&](std::int32_t row, int left, int right) {
    // The position is captured by reference, so it moves on with each span and the next triangle
    // can continue from the returned value.
    position = list.append(position, write_planar_span(m, segment, row, left, right));
  });
  return position;
}

void erase_spans(pc::Machine& m, std::uint16_t segment, const PageEraseList& list) {
  select_plane(m, kEmblemPlane);
  // Whole dwords cover every recorded byte: count 4 means 5 bytes and clears 8. Up to three bytes
  // past a span go too, so a page is erased before its new emblem is drawn.
  list.for_each([&](flat_triangle::SpanRecord r) { m.fill32(segment, r.offset, 0, (r.count >> 2) + 1u); });
}

}  // namespace spiral_typewriter
