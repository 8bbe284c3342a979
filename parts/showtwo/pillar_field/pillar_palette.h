#pragma once
#include "frame/vga/palette.h"

// The pillar field's target palette: colours 0 to 127 the title's own
// (colour 0 the ground, (1, 7, 13)), three pillar ramps of 32 colours from
// 128, each rising over 16 colours to a peak and falling back the same way,
// colours 224 to 254 black and 255 white.
namespace pillar_field {

inline constexpr int kViolet = 128;
inline constexpr int kCyan = 160;
inline constexpr int kOrange = 192;

const frame::vga::DacPalette& pillar_palette();

}  // namespace pillar_field
