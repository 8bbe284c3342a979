#pragma once
#include <cstdint>

namespace polygon_edge {

// One row of a span table: the two ends of a polygon's span on that row,
// both inclusive. Which end is the left one depends on the caller's walks.
struct Span {
  std::int16_t left = 0;
  std::int16_t right = 0;
  friend constexpr bool operator==(Span, Span) = default;
};

// Which end of a row an edge writes. Callers that name their ends a and b
// use first for a and second for b.
enum class Column : std::uint8_t { left, right };
inline constexpr Column first_column = Column::left;
inline constexpr Column second_column = Column::right;

}  // namespace polygon_edge
