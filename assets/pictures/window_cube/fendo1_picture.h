#pragma once
#include <cstdint>
#include <vector>

// "fendo1.dat": the picture that window B shows on the cube's faces. 256 x 192
// pixels, one byte per pixel, rows top to bottom, no header, in the colours of
// the window cube's palette. A sunset over hills: a striped sun, two ranges of
// hills and a glowing grid floor running to the horizon.
namespace window_cube_art {

inline constexpr int kFendoWidth = 256;
inline constexpr int kFendoHeight = 192;

std::vector<std::uint8_t> make_fendo1_picture();

}  // namespace window_cube_art
