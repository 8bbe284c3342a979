#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "gen/registry.h"

// The letter quads' picture: a sun setting behind dark blue mountains, a sky
// from orange at the horizon through violet to night blue, and a red grid in
// perspective on the black ground with the sun's reflection. 320 x 200, one
// byte per pixel, rows top to bottom, only the part's colours 128 to 255,
// whose grey twins (colours 0 to 127) the letters show.
namespace assets::quads_picture {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr const char* kFileName = "GFX.DAT";

// Colours 128 to 255 of the part's palette, 6-bit components, colour 128 first.
using QuadsColours = std::array<std::uint8_t, 128 * 3>;

// The palette's blocks (first colour of each).
inline constexpr int kBlack = 128;       // 128-155
inline constexpr int kDarkGrey = 156;
inline constexpr int kDarkBlue = 157;    // 157-166: (0, 0, 16) down to (0, 0, 2)
inline constexpr int kGrey = 167;
inline constexpr int kSky = 168;         // 168-208: orange through violet and blue to (0, 0, 1)
inline constexpr int kSun = 209;         // 209-236: orange down to brown
inline constexpr int kRed = 237;         // 237-245: (25, 0, 0) down to (4, 0, 0)
inline constexpr int kOrangeRed = 246;   // 246-255: (36, 7, 0) down to (12, 0, 0)

std::vector<std::uint8_t> make_quads_picture();
QuadsColours make_quads_colours();

// Registers "GFX.DAT".
void add_outputs(Registry& r);

}  // namespace assets::quads_picture
