#pragma once
#include "frame/vga/palette.h"

namespace maze_walk {

// 16 shade blocks of 16 colours: colour 16 k + t is texel value t at shade
// level k (0 brightest, 15 darkest). Texel 0 is black in every block; 1 to 7
// are an orange-brown ramp and 8 to 15 a green ramp. The largest component is 45.
extern const frame::vga::DacPalette maze_palette;

}  // namespace maze_walk
