#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

// `count` pixels of 3 bytes (r, g, b) to 4 bytes each in the order r, g, b,
// 255 (SDL's ABGR8888 on a little-endian machine), 16 pixels a step with byte
// shuffles where the processor has them.
void rgb_to_rgba(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out);

// The same in the order b, g, r, 255 (SDL's ARGB8888 and XRGB8888 on a
// little-endian machine, the X server's usual order).
void rgb_to_bgra(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out);

}  // namespace host
