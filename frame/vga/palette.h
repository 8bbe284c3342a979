#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace frame::vga {

// 256 colours of three 6-bit components (red, green, blue), colour i at byte 3i.
using DacPalette = std::array<std::uint8_t, 768>;

// One colour's three 6-bit components.
struct DacColour {
  std::uint8_t r, g, b;
};

// Sets colour `colour` of the palette.
constexpr void put_colour(DacPalette& p, std::size_t colour, DacColour c) {
  p[3 * colour] = c.r;
  p[3 * colour + 1] = c.g;
  p[3 * colour + 2] = c.b;
}

}  // namespace frame::vga
