#pragma once
#include <array>
#include <cstdint>

namespace three_lights {

// 256 cos(2 pi i / 256), rounded, for i = 0 to 319: the rotozoom reads an
// angle_256 and that angle plus 32 (an eighth of a turn ahead).
inline constexpr std::size_t kCos256Entries = 320;
extern const std::array<std::int16_t, kCos256Entries> cos256_table;

}  // namespace three_lights
