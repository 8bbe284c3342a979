#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

// `count` pixels of 3 bytes (r, g, b) to 4 bytes each in the order r, g, b,
// 255 (SDL's ABGR8888 on a little-endian machine), 16 pixels a step with byte
// shuffles where the processor has them.
void rgb_to_rgba(const std::uint8_t* rgb, std::size_t count, std::uint32_t* out);

}  // namespace host
