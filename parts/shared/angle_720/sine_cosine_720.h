#pragma once
#include <array>
#include <cstdint>

// The angle unit of the star twister, the spiral typewriter and the wobble
// cube: 720 steps per turn of 6.28 radians (half a degree a step). The tables
// hold 65000 x sine and cosine; a product with an entry shifted right by 16
// scales by 65000/65536. Entries 720 to 731 continue the curve past the wrap.
namespace angle_720 {

inline constexpr int kStepsPerTurn = 720;
inline constexpr std::size_t kAngle720TableSize = 732;

extern const std::array<std::int32_t, kAngle720TableSize> sine_table_720;
extern const std::array<std::int32_t, kAngle720TableSize> cosine_table_720;

}  // namespace angle_720
