#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// One stored circle for the angle_256 unit (256 steps per turn): entry i is
// 256 x sin(2 pi i / 256), rounded. Entries 256 to 351 repeat 0 to 95, so a
// reader adds its offset to an angle of 0 to 255 without wrapping it:
//   sine of a    at a,
//   cosine of a  at a + kCosineOffset (a quarter turn ahead),
//   cosine of a + 32 (an eighth of a turn more) at a + kCosineOffset + 32.
namespace angle_256 {

inline constexpr std::size_t kCosineOffset = 64;
inline constexpr std::size_t kCircle256Entries = 256 + kCosineOffset + 32;

extern const std::array<std::int16_t, kCircle256Entries> circle_256;

}  // namespace angle_256
