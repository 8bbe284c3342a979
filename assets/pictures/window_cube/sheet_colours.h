#pragma once
#include <cstdint>

// The colour indices of the window cube's palette (sheet_palette) and what
// each range is for. The texture sheet, the scroll font and fendo1.dat are all
// drawn in these colours.
namespace window_cube_art::colour {

inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kGlyphOutline = 1;  // the glyphs' soft shadow edge
inline constexpr std::uint8_t kGlyph = 2;         // the glyphs' face
inline constexpr std::uint8_t kBlueRamp = 3;      // 3 to 9: dark to light blue (star ground, glyph rims)
inline constexpr std::uint8_t kBlueRampEnd = 9;
inline constexpr std::uint8_t kLineA = 10;        // window A's lines and the dot grid
inline constexpr std::uint8_t kNebula = 11;
inline constexpr std::uint8_t kField = 12;        // the scroller face's ground
inline constexpr std::uint8_t kNebulaLight = 13;
inline constexpr std::uint8_t kLineB = 20;        // window B's lines and the wire cube
inline constexpr std::uint8_t kScrollStart = 31;  // the scroll band before the text arrives
inline constexpr std::uint8_t kLineC = 40;        // window C's lines

// fendo1.dat's own ranges.
inline constexpr std::uint8_t kSky = 41;        // 41 to 80, top of the sky to the horizon
inline constexpr int kSkyShades = 40;
inline constexpr std::uint8_t kSun = 81;        // 81 to 96, top of the sun to its foot
inline constexpr int kSunShades = 16;
inline constexpr std::uint8_t kFarHills = 97;   // 97 to 104
inline constexpr std::uint8_t kNearHills = 105; // 105 to 112
inline constexpr int kHillShades = 8;
inline constexpr std::uint8_t kFloor = 113;     // 113 to 128, horizon to the front
inline constexpr int kFloorShades = 16;
inline constexpr std::uint8_t kGrid = 129;      // 129 to 144, far to near
inline constexpr int kGridShades = 16;
inline constexpr std::uint8_t kSkyStar = 145;

inline constexpr std::uint8_t kStarGlow = 146;  // 146 to 149, faint to bright
inline constexpr std::uint8_t kCheckerA = 150;
inline constexpr std::uint8_t kCheckerB = 151;

// The portrait's ranges.
inline constexpr std::uint8_t kSkin = 152;      // 152 to 183, shadow to light
inline constexpr int kSkinShades = 32;
inline constexpr std::uint8_t kHair = 184;      // 184 to 199
inline constexpr int kHairShades = 16;
inline constexpr std::uint8_t kBackdrop = 200;  // 200 to 223, the portrait's ground and clothes
inline constexpr int kBackdropShades = 24;
inline constexpr std::uint8_t kLips = 224;      // 224 to 231
inline constexpr int kLipShades = 8;
inline constexpr std::uint8_t kIris = 232;      // 232 to 239
inline constexpr int kIrisShades = 8;
inline constexpr std::uint8_t kCloth = 240;     // 240 to 253
inline constexpr int kClothShades = 14;
inline constexpr std::uint8_t kWhite = 254;     // star cores, glyph highlights, eye glints

}  // namespace window_cube_art::colour
