#pragma once
#include <array>
#include <cstdint>

// The sine scroller's text: 58 entries, each the byte offset 450 x g of a
// glyph g in the scroll font, then the end marker 00FFh, stored twice. Entry 0
// is a blank lead-in that the scroller never shows.
namespace window_cube_art {

inline constexpr std::size_t kScrollTextEntries = 58;
inline constexpr std::uint16_t kScrollTextEnd = 0x00FF;
using ScrollText = std::array<std::uint16_t, kScrollTextEntries + 2>;

const ScrollText& scroll_text();

// The characters behind entries 1 to 57.
extern const char kScrollMessage[];

}  // namespace window_cube_art
