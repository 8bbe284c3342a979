#include "parts/shared/polygon_edge/scan_edge.h"

#include <algorithm>
#include <stdexcept>

namespace polygon_edge {

namespace {

void store(Span& row, Column column, std::int16_t x) {
  if (column == Column::left) {
    row.left = x;
  } else {
    row.right = x;
  }
}

}  // namespace

std::int32_t edge_slope(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  // The x difference is a 16-bit one; shifted into the high half it is a
  // 32-bit dividend, and the quotient of a positive row count fits 32 bits.
  const auto dx = static_cast<std::int16_t>(static_cast<std::uint16_t>(x2) - static_cast<std::uint16_t>(x1));
  const std::int32_t dy = static_cast<std::int32_t>(y2) - y1;
  const std::int32_t dividend = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(dx)) << 16);
  return dividend / dy;
}

void scan_edge(const EdgeWalkCopy& copy, std::span<Span> table, std::int16_t x1, std::int16_t y1,
               std::int16_t x2, std::int16_t y2, Column column) {
  if (copy.last_row < 0 || table.size() <= static_cast<std::size_t>(copy.last_row)) {
    throw std::invalid_argument("scan_edge: span table smaller than the walk's rows");
  }
  if (y1 > copy.last_row || y2 < 0) return;
  if (y1 == y2) {
    store(table[static_cast<std::size_t>(y1)], column, x1);
    return;
  }
  // An upward edge steps no row; convex outlines walked from their top
  // corner never give one.
  if (y2 < y1) return;
  const std::int16_t last = std::min(y2, copy.last_row);
  const auto slope = static_cast<std::uint32_t>(edge_slope(x1, y1, x2, y2));
  std::uint32_t x = static_cast<std::uint32_t>(static_cast<std::uint16_t>(x1)) << 16;
  std::int32_t y = y1;
  if (y < 0) {  // the rows above the table are stepped over, not stored
    x += slope * static_cast<std::uint32_t>(-y);
    y = 0;
  }
  std::int16_t Span::*const end = column == Column::left ? &Span::left : &Span::right;
  for (; y <= last; ++y) {
    table[static_cast<std::size_t>(y)].*end = static_cast<std::int16_t>(x >> 16);
    x += slope;
  }
}

}  // namespace polygon_edge
