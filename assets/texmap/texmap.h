// The texture distortion's pictures: "texmap.bin" (the rippled texture) with
// the palette the program keeps for it, and the program's caption strip.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace assets {
class Registry;
}

namespace texmap {

inline constexpr int kSize = 256;
inline constexpr int kPaletteColours = 131;  // colours 0..130; the rest of the DAC stays black

// 256 x 256 one-byte colour indices 0..130, row-major: a wall of bevelled
// 32 x 32 tiles, each with a motif, under a great ring. Index order is
// brightness order: 0 black, 130 the lightest grey.
std::vector<std::uint8_t> make_texture();

// The texture's 256-colour target palette: colours 0..130 grey with a blue
// tint from black to (60, 60, 60), all different, every component a multiple
// of 4; colours 131..255 black.
std::array<std::uint8_t, 768> make_target_palette();

// The caption: 12 columns x 166 rows (row stride 12), colours 0 and 254 only.
// "TEXTURE DISTORTION" in block capitals 7 pixels high, turned a quarter turn
// counter-clockwise (tops of the letters to the left, reading from the bottom
// up): TEXTURE in rows 95..159, DISTORTION in rows 2..83, in columns 2..8.
inline constexpr int kCaptionWidth = 12;
inline constexpr int kCaptionHeight = 166;
inline constexpr std::uint8_t kCaptionColour = 254;
std::array<std::uint8_t, kCaptionWidth * kCaptionHeight> make_caption_strip();

// Registers "texmap.bin".
void add_outputs(assets::Registry& registry);

}  // namespace texmap
