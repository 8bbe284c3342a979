#pragma once
#include <array>
#include <cstdint>

// The window cube's palette: 256 colours of three 6-bit components.
namespace window_cube_art {

using Palette = std::array<std::uint8_t, 768>;

const Palette& sheet_palette();

}  // namespace window_cube_art
