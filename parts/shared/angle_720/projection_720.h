#pragma once
#include <algorithm>
#include <cstdint>

// The perspective of the parts that turn in angle_720 steps (the star
// twister, the spiral typewriter, the wobble cube): projected coordinates in
// 32nds of a pixel, every sum wrapped in 16 bits.
namespace angle_720 {

// (v x view_distance) / d truncated toward zero, held to 16 bits. A depth of
// 0, which no part's motion reaches, counts as 1 so the division stays defined.
constexpr std::int16_t perspective(std::int16_t v, std::int16_t d, std::int32_t view_distance) {
  if (d == 0) d = 1;
  const std::int32_t q = std::int32_t{v} * view_distance / d;
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(q, -32768, 32767));
}

// A projected coordinate plus its centre (16-bit), 0 or below held at 0, then
// shifted down by 5: the pixel position the triangle pipeline draws at.
constexpr std::int16_t to_drawing_space(std::int16_t projected, std::int16_t centre) {
  auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(projected + centre));
  if (v <= 0) v = 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v) >> 5);
}

}  // namespace angle_720
