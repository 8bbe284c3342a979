#pragma once
#include <cstdint>

#include "parts/shared/flat_triangle/erase_span_list.h"
#include "platform/core/machine.h"

// Span writing and erasing in an unchained 256-colour page (each byte address
// holds four pixels, one per plane; the map mask picks the planes).
namespace flat_triangle {

// Fills columns left to right (0 to 319, left <= right) of the row at byte
// `row_offset` of the page at `segment` with `colour`, as the flat-triangle
// parts store a span (frame::vga::copies::triangle_span): the end bytes
// through their plane masks, the bytes between with all four planes. Returns
// the span's record for an EraseSpanList, which erase_recorded_spans clears.
EraseSpanList::Record fill_recorded_span(pc::Machine& m, std::uint16_t segment, std::int32_t row_offset,
                                         int left, int right, std::uint8_t colour);

// Clears every recorded span of `list` in the page: ((count >> 2) + 1) zero
// dwords from each record's offset, all four planes.
void erase_recorded_spans(pc::Machine& m, std::uint16_t segment, const EraseSpanList& list);

}  // namespace flat_triangle
