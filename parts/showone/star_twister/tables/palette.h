#pragma once
#include "frame/vga/palette.h"

namespace star_twister {

// The part's target palette: background, the bar's two faces in two stripe
// sets, the star's colour and the ball shades. Colours never drawn are black.
extern const frame::vga::DacPalette target_palette;

inline constexpr std::uint8_t kStarColour = 150;

}  // namespace star_twister
