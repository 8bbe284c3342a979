/*
 * Draws single-colour spans into an unchained page and later wipes them by replaying the returned
 * records, so erasing touches little beyond what was drawn.
 */
#include "parts/shared/flat_triangle/unchained_spans.h"

#include "frame/vga/copies.h"
#include "frame/vga/ports.h"

namespace flat_triangle {

EraseSpanList::Record fill_recorded_span(pc::Machine& m, std::uint16_t segment, std::int32_t row_offset,
                                         int left, int right, std::uint8_t colour) {
  const auto row_start = static_cast<std::uint16_t>(row_offset);
  frame::vga::fill_unchained_span(m, frame::vga::copies::triangle_span, segment, row_start, left, right, colour);
  const int first = left >> 2, last = right >> 2;
  return {static_cast<std::uint16_t>(row_start + first), static_cast<std::uint16_t>(first == last ? 1 : last - first)};
}

void erase_recorded_spans(pc::Machine& m, std::uint16_t segment, const EraseSpanList& list) {
  frame::vga::port::set_map_mask(m, 0x0F);
  // Rounds the span's bytes up to whole dwords: columns 4 to 319 give count 78, hence 20 dwords,
  // 80 bytes for a span of 79.
  list.for_each([&](EraseSpanList::Record r) { m.fill32(segment, r.offset, 0, (r.count >> 2) + 1u); });
}

}  // namespace flat_triangle
