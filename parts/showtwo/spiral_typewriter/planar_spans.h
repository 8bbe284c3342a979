#pragma once
#include <cstdint>
#include <span>

#include "parts/shared/flat_triangle/erase_span_list.h"
#include "parts/shared/flat_triangle/triangle_edges.h"
#include "platform/core/machine.h"

// The spiral typewriter's copy of the span fill, for the 16-colour planar
// mode: 40 bytes a row in each plane, eight pixels a byte (bit 7 leftmost).
// A span is ORed into the one selected plane, so the layers in the other
// planes stay as they are. Rows are placed from the part's row table at the
// top point, then 40 bytes on per row; screen row 0 and above are skipped and
// the first row at or past the page's end (1F40h) ends the triangle.
namespace spiral_typewriter {

inline constexpr std::size_t kEdgeRows = 250;
inline constexpr std::int32_t kPageBytes = 0x1F40;
inline constexpr std::int32_t kRowBytes = 40;

// One page's list of the emblem rows drawn into it.
using PageEraseList = flat_triangle::BasicEraseSpanList<kPageBytes>;

// Makes plane p the one that writes reach and reads return: map mask
// 1 << p, graphics mode 00h (write mode 0, read mode 0), read map select p.
void select_plane(pc::Machine& m, int plane);

// Fills the sorted triangle into the selected plane of the page at
// `segment`. Nothing is recorded.
void fill_triangle_spans(pc::Machine& m, std::uint16_t segment, const flat_triangle::SortedTriangle& t,
                         std::span<const flat_triangle::EdgeRow> edges);

// The same, appending one record per drawn row {first byte, last byte -
// first byte, or 1 within one byte} to `list` from `position`; returns the
// position after the last record.
std::size_t fill_triangle_spans_recorded(pc::Machine& m, std::uint16_t segment, const flat_triangle::SortedTriangle& t,
                                         std::span<const flat_triangle::EdgeRow> edges, PageEraseList& list,
                                         std::size_t position);

// Selects plane 2, then clears (count >> 2) + 1 dwords of it from each
// recorded offset of `list` up to its end mark.
void erase_spans(pc::Machine& m, std::uint16_t segment, const PageEraseList& list);

}  // namespace spiral_typewriter
