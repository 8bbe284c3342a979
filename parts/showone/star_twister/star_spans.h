#pragma once
#include <cstdint>
#include <span>

#include "parts/shared/flat_triangle/erase_span_list.h"
#include "parts/shared/flat_triangle/triangle_edges.h"
#include "platform/core/machine.h"

// The star's copy of the span fill: rows placed from the star's row table, 80
// bytes apart; columns 100 to 419 of the drawing space clipped and moved to
// screen columns 0 to 319; one erase record per drawn row.
namespace star_twister {

inline constexpr std::size_t kStarEdgeRows = 500;
inline constexpr std::int32_t kStarStopOffset = 0x4AB0;  // page row 239

// Fills the sorted triangle into the page at `segment` in `colour`, appending
// records to `list` from `position`; returns the position after the last one.
std::size_t fill_triangle_spans_recorded(pc::Machine& m, std::uint16_t segment, const flat_triangle::SortedTriangle& t,
                                         std::span<const flat_triangle::EdgeRow> edges,
                                         flat_triangle::EraseSpanList& list, std::size_t position,
                                         std::uint8_t colour);

// Clears in the page every span its list recorded two frames before.
void erase_star_spans(pc::Machine& m, std::uint16_t segment, const flat_triangle::EraseSpanList& list);

}  // namespace star_twister
