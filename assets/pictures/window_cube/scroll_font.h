#pragma once
#include <array>
#include <cstdint>

// The sine scroller's font: 30 glyphs of 30 x 15 pixels, one byte per pixel,
// row stride 30, 450 bytes a glyph. Silver letters with a bright top edge, a
// blue rim and a soft shadow, on the scroller's ground colour.
namespace window_cube_art {

inline constexpr int kGlyphWidth = 30;
inline constexpr int kGlyphHeight = 15;
inline constexpr int kGlyphBytes = kGlyphWidth * kGlyphHeight;
inline constexpr int kGlyphCount = 30;
inline constexpr int kBlankGlyph = 29;  // all ground colour

using ScrollFont = std::array<std::uint8_t, kGlyphCount * kGlyphBytes>;

const ScrollFont& scroll_font();

// The glyph of a character: 'A' to 'Z' are glyphs 0 to 25, then '!', '.' and
// '-'; a space (and anything else) is the blank glyph.
int glyph_of(char c);

}  // namespace window_cube_art
