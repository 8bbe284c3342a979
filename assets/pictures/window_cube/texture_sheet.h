#pragma once
#include <array>
#include <cstdint>

// The window cube's texture sheet: 256 x 192 pixels, one byte per pixel, row
// stride 256. What lies where:
//   rows 0-127,   columns 0-127:   the star picture (the lens faces)
//   rows 0-127,   columns 128-255: the same picture again (the lens's clean copy)
//   rows 128-191, columns 0-63:    the scroller's ground colour
//   rows 128-191, columns 64-127:  a checkerboard of 16 x 16 squares
//   rows 128-191, columns 128-191: the portrait
//   rows 128-191, columns 192-255: ground colour, column 192 a faint star colour
namespace window_cube_art {

inline constexpr int kSheetWidth = 256;
inline constexpr int kSheetHeight = 192;
using TextureSheet = std::array<std::uint8_t, kSheetWidth * kSheetHeight>;

const TextureSheet& texture_sheet();

}  // namespace window_cube_art
