#pragma once
#include <array>
#include <cstdint>
#include <optional>

// The typewriter's font: 40 glyphs of 8 x 7 pixels in a one-bit picture 320
// pixels wide and 7 rows high. Byte n of row r is row r of glyph n; bit 7 is
// the leftmost pixel. Every glyph leaves its rightmost column dark, so letters
// in neighbouring cells never touch.
namespace assets::typewriter {

inline constexpr int kGlyphs = 40;
inline constexpr int kGlyphRows = 7;
using TyperFont = std::array<std::uint8_t, kGlyphs * kGlyphRows>;

// The characters the glyphs show, glyph n at index n: a space, A to Z, 0 to
// 9, full stop, comma and exclamation mark.
inline constexpr char kGlyphCharacters[kGlyphs + 1] = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,!";

// The glyph that shows `c`, or nothing when the font has none.
std::optional<std::uint16_t> glyph_number(char c);

// The stored font, made from the glyph designs.
TyperFont make_typer_font();

}  // namespace assets::typewriter
