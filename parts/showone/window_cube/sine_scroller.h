#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "parts/showone/window_cube/face_records.h"
#include "parts/showone/window_cube/tables/stored_tables.h"

// The sine scroller on the sheet's scroller field: glyphs scroll leftward
// through a 64 x 15 buffer, which is copied into the sheet along a fixed wave.
namespace window_cube {

inline constexpr std::uint8_t kScrollStartColour = 31;
inline constexpr int kScrollBandBase = 140;  // sheet row of wave offset 0
inline constexpr std::uint16_t kBlankGlyphOffset = 29 * 450;

struct ScrollerState {
  std::array<std::uint8_t, kScrollBufferBytes> buffer = [] {
    std::array<std::uint8_t, kScrollBufferBytes> b{};
    b.fill(kScrollStartColour);
    return b;
  }();
  std::uint16_t glyph_column = 30;  // 30: a new glyph begins
  std::uint16_t glyph_offset = 0;
  std::uint16_t text_position = 0;
};

// What the scroller reads: the font (30 glyphs of 30 x 15) and the text of
// glyph offsets ending in the marker 00FFh.
// The end of the text counts as a marker too.
struct ScrollSource {
  std::span<const std::uint8_t> font;  // 13,500 bytes
  std::span<const std::uint16_t> text;
};

void shift_scroll_buffer(ScrollerState& s);
void feed_scroll_column(ScrollerState& s, const ScrollSource& source);
void draw_scroll_wave(Sheet& sheet, const ScrollerState& s);

// shift, feed, draw.
void step_scroller(Sheet& sheet, ScrollerState& s, const ScrollSource& source);

}  // namespace window_cube
