#pragma once
#include "frame/vga/palette.h"

// The letter quads' target palette: colours 128 to 255 the picture's own
// (stored), colours 0 to 127 their grey twins, computed at the start.
namespace letter_quads {

// The stored target palette: colours 128 to 255 set, 0 to 127 still zero.
frame::vga::DacPalette stored_target_palette();

// Colour i of 0 to 127 := grey (r + g + b) / 3 + 5 of colour i + 128, at most 63.
void make_grey_half(frame::vga::DacPalette& target);

}  // namespace letter_quads
