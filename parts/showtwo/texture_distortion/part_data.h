#pragma once
#include <array>
#include <cstdint>

#include "frame/vga/palette.h"

// The texture distortion's pictures kept in the program.
namespace texture_distortion {

// Colours 0..130 the texture's palette, 131..255 black.
extern const frame::vga::DacPalette target_palette;

// 12 columns x 166 rows, row stride 12, colours 0 and 254.
inline constexpr int kCaptionWidth = 12;
inline constexpr int kCaptionHeight = 166;
extern const std::array<std::uint8_t, kCaptionWidth * kCaptionHeight> caption_strip;

}  // namespace texture_distortion
