// Integer helpers the generated pictures share, so that they come out the
// same on every machine.
#pragma once
#include <algorithm>
#include <cstdint>

namespace assets::pixel_noise {

// Integer hash of a pixel: fixed noise on every machine.
inline std::uint32_t noise(int x, int y, std::uint32_t salt) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + salt;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Distance of v to the nearest multiple of p: a triangle wave from 0 to p / 2.
inline int triangle(int v, int p) {
  const int m = ((v % p) + p) % p;
  return std::min(m, p - m);
}

}  // namespace assets::pixel_noise
