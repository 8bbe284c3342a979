#pragma once
#include <array>
#include <cstdint>

// The three lights' background: 256x256 bytes, rows top to bottom, colours
// 0 to 127 of its own 128-colour palette.
//  - a blue planet with swirling white clouds, columns 3-207, rows 2-199,
//    lit from its lower left and edged in very dark blue;
//  - a sun flare with red, orange and yellow rays and small yellow spheres at
//    the planet's lower left edge (columns 0-78, rows 126-199);
//  - a magenta lightning bolt at the right (columns 182-255, rows 60-199);
//  - a few white stars near the top right;
//  - colour 94 (black) everywhere else, rows 200-255 included.
namespace assets::planet {

inline constexpr int kSize = 256;
inline constexpr int kPictureRows = 200;  // rows 200 to 255 are background

// Palette ranges.
inline constexpr std::uint8_t kPlanetWhite = 0;       // 0-49: white, light blue, dark blue
inline constexpr std::uint8_t kPlanetDarkest = 49;
inline constexpr std::uint8_t kCloudGreys = 50;       // 50-67: light to dark grey
inline constexpr std::uint8_t kAtmosphere = 68;       // 68-71: light blues
inline constexpr std::uint8_t kBoltShades = 72;       // 72-83: dark to light magenta
inline constexpr std::uint8_t kHazeGreys = 84;        // 84-93: grey down to near black
inline constexpr std::uint8_t kBackground = 94;       // black
inline constexpr std::uint8_t kFlareShades = 95;      // 95-117: dark red, orange, yellow
inline constexpr std::uint8_t kPaleYellows = 118;     // 118-119
inline constexpr std::uint8_t kStarGrey = 120;
inline constexpr std::uint8_t kRimBlues = 121;        // 121-125: very dark blues
inline constexpr std::uint8_t kBoltCore = 126;        // 126-127: bright magenta

using Picture = std::array<std::uint8_t, kSize * kSize>;
using Palette = std::array<std::uint8_t, 128 * 3>;  // 6-bit components, colour i at byte 3i

// Both are computed once, deterministically, on first use.
const Picture& planet_picture();
const Palette& picture_palette();

}  // namespace assets::planet
