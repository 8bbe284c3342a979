/*
 * Scrolls text through a small buffer and paints the buffer into the sheet along a wave. Each step
 * shifts the buffer left, feeds one glyph column at its right edge and redraws it; the feed must
 * follow the shift, which leaves wrong texels in that edge column.
 */
#include "parts/showone/window_cube/sine_scroller.h"

#include <algorithm>

namespace window_cube {

namespace {
constexpr std::uint16_t kEndMarker = 0x00FF;
constexpr std::uint16_t kGlyphColumns = 30;
constexpr int kBufferStride = 64;
constexpr int kBufferRows = 15;
}  // namespace

// The buffer moves as one run of bytes, so column 63 of each row receives column 0 of the row
// below until feed_scroll_column overwrites it.
void shift_scroll_buffer(ScrollerState& s) { std::copy(s.buffer.begin() + 1, s.buffer.end(), s.buffer.begin()); }

void feed_scroll_column(ScrollerState& s, const ScrollSource& source) {
  if (s.glyph_column == kGlyphColumns) {
    s.glyph_column = 0;
    // The position advances before the read, so the first glyph comes from entry 1, and after the
    // marker a blank glyph stands in for entry 0.
    s.text_position = static_cast<std::uint16_t>(s.text_position + 1);
    s.glyph_offset = s.text_position < source.text.size() ? source.text[s.text_position] : kEndMarker;
    if (s.glyph_offset == kEndMarker) {
      // Back to the start; the columns fed until then come from the blank glyph.
      s.text_position = 0;
      s.glyph_offset = kBlankGlyphOffset;
    }
  }
  const std::uint16_t column = s.glyph_column;
  s.glyph_column = static_cast<std::uint16_t>(s.glyph_column + 1);
  for (int r = 0; r < kBufferRows; ++r) {
    // Glyphs are stored row by row, 30 bytes a row: offset 450, column 5, row 2 reads font byte
    // 515.
    const std::size_t at = std::size_t{s.glyph_offset} + column + static_cast<std::size_t>(kGlyphColumns * r);
    s.buffer[static_cast<std::size_t>(r * kBufferStride + kBufferStride - 1)] = at < source.font.size() ? source.font[at] : 0;
  }
}

// k = 80 is row 1, column 16, where the wave adds 12, so it lands on sheet row 140 + 13 = 153. The
// wave never moves, so each call covers the same texels and nothing needs clearing.
void draw_scroll_wave(Sheet& sheet, const ScrollerState& s) {
  for (std::size_t k = 0; k < kScrollBufferBytes; ++k)
    sheet[std::size_t{kScrollBandBase} * kSheetWidth + scroll_wave[k] + k % kBufferStride] = s.buffer[k];
}

void step_scroller(Sheet& sheet, ScrollerState& s, const ScrollSource& source) {
  shift_scroll_buffer(s);
  feed_scroll_column(s, source);
  draw_scroll_wave(sheet, s);
}

}  // namespace window_cube
