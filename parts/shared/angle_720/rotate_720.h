#pragma once
#include <cstdint>

#include "parts/shared/angle_720/sine_cosine_720.h"

// The three-axis turn in angle_720 steps that the spiral typewriter's emblem
// and panel and the wobble cube share: 16-bit coordinates, products with the
// stored 65000 x sine and cosine entries kept to their high word, every sum
// wrapped in 16 bits.
namespace angle_720 {

// The high word of v x t: the product shifted right arithmetically by 16,
// kept to its low 16 bits.
constexpr std::int16_t mul_high(std::int16_t v, std::int32_t t) {
  const auto product = static_cast<std::uint32_t>(static_cast<std::int64_t>(v) * t);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(product >> 16));
}

// The same of the negated product -(v x t).
constexpr std::int16_t neg_mul_high(std::int16_t v, std::int32_t t) {
  const auto product = 0u - static_cast<std::uint32_t>(static_cast<std::int64_t>(v) * t);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(product >> 16));
}

constexpr std::int16_t add16(std::int16_t a, std::int16_t b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
}

struct Turned {
  std::int16_t x;  // after the turn about z
  std::int16_t y;  // after the turn about z
  std::int16_t z;  // after the turn about y: the depth
};

// About the x axis by ax, then the y axis by ay (whose x term is negated:
// this step mirrors the x axis), then the z axis by az. Angles 0 to 719.
inline Turned turn_xyz(std::int16_t x, std::int16_t y, std::int16_t z, int ax, int ay, int az) {
  const auto s = [](int a) { return sine_table_720[static_cast<std::size_t>(a)]; };
  const auto c = [](int a) { return cosine_table_720[static_cast<std::size_t>(a)]; };
  const std::int16_t y1 = add16(mul_high(y, c(ax)), mul_high(z, s(ax)));
  const std::int16_t z1 = add16(neg_mul_high(y, s(ax)), mul_high(z, c(ax)));
  const std::int16_t x2 = add16(neg_mul_high(x, c(ay)), mul_high(z1, s(ay)));
  const std::int16_t z2 = add16(mul_high(z1, c(ay)), mul_high(x, s(ay)));
  const std::int16_t x3 = add16(mul_high(x2, c(az)), mul_high(y1, s(az)));
  const std::int16_t y3 = add16(neg_mul_high(x2, s(az)), mul_high(y1, c(az)));
  return {x3, y3, z2};
}

}  // namespace angle_720
