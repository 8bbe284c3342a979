#pragma once
#include <cstdint>

namespace pc::bios {

inline constexpr int kGlyphHeight = 16;

// The text-mode font: 16 rows of 8 dots per character, bit 7 the leftmost dot.
const std::uint8_t* text_glyph(std::uint8_t ch);

}  // namespace pc::bios
