#pragma once
#include <array>
#include <cstdint>

#include "parts/showtwo/letter_quads/quad_geometry.h"
#include "platform/core/machine.h"

// A quad's outline as one span per screen row, and the XOR toggling that
// changes on screen only the pixels between its previous outline and its
// current one: a toggled pixel gains 80h modulo 256, which moves it between a
// picture colour and its grey twin, so after every frame each pixel is the
// picture's plus 80h times the number of quads covering it.
namespace letter_quads {

inline constexpr std::int16_t kEmpty = -1;  // a row wholly left or right of the screen
inline constexpr std::int16_t kLastColumn = 319;

// Offset of each row's first pixel in mode 13h's video memory.
constexpr std::array<std::uint16_t, kRows> make_row_offset_table() {
  std::array<std::uint16_t, kRows> t{};
  for (int r = 0; r < kRows; ++r) t[static_cast<std::size_t>(r)] = static_cast<std::uint16_t>(320 * r);
  return t;
}
inline constexpr std::array<std::uint16_t, kRows> row_offset_table = make_row_offset_table();

// Adds 80h to pixels a to b of the row; an empty span toggles nothing.
void toggle_span(pc::Machine& m, std::int16_t row, polygon_edge::Span span);

// top and bottom from the projected corners; returns the top vertex (the
// first in index order with the smallest y).
int find_quad_extent(QuadObject& quad);
// Orders each row's ends and clips them to columns 0 to 319.
void clip_spans(QuadObject& quad);
void toggle_span_difference(pc::Machine& m, QuadObject& quad);
void erase_previous_quad(pc::Machine& m, QuadObject& quad);
void swap_span_tables(QuadObject& quad);
void build_quad_spans(pc::Machine& m, QuadObject& quad);

// The frame step of one quad: transform, spans, toggles, swap.
void step_quad(pc::Machine& m, const QuadScene& scene, QuadObject& quad);

}  // namespace letter_quads
