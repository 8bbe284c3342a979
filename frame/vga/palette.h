#pragma once
#include <array>
#include <cstdint>

namespace frame::vga {

// 256 colours of three 6-bit components (red, green, blue), colour i at byte 3i.
using DacPalette = std::array<std::uint8_t, 768>;

}  // namespace frame::vga
