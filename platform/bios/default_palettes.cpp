#include "platform/bios/default_palettes.h"

namespace pc::bios {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// The sixteen standard colours as a 6-bit RGB triple from the RGBrgb bits
// 5-0 of an EGA palette value (upper case: 21, lower case: 42).
Rgb ega_colour(int i) {
  return {static_cast<std::uint8_t>(42 * ((i >> 2) & 1) + 21 * ((i >> 5) & 1)),
          static_cast<std::uint8_t>(42 * ((i >> 1) & 1) + 21 * ((i >> 4) & 1)),
          static_cast<std::uint8_t>(42 * (i & 1) + 21 * ((i >> 3) & 1))};
}

// CGA colour c (IRGB): 42 per colour bit, 21 more on each for intensity; colour 6 is brown.
Rgb cga_colour(int c) {
  if (c == 6) return {42, 21, 0};
  std::uint8_t i = (c & 8) ? 21 : 0;
  return {static_cast<std::uint8_t>(42 * ((c >> 2) & 1) + i), static_cast<std::uint8_t>(42 * ((c >> 1) & 1) + i),
          static_cast<std::uint8_t>(42 * (c & 1) + i)};
}

DacTable mode13_dac() {
  DacTable t{};
  for (int c = 0; c < 16; ++c) t[c] = cga_colour(c);
  constexpr std::uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) t[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  // Nine rings of 24 hues: intensity high, medium, low; in each, saturation high, medium, low.
  constexpr std::uint8_t kLevels[9][5] = {
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},  // high intensity
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},  // medium
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},  // low
  };
  // Level indices (r, g, b) round the hue circle from blue through red and green.
  constexpr std::uint8_t kRing[24][3] = {
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
  };
  for (int ring = 0; ring < 9; ++ring)
    for (int h = 0; h < 24; ++h)
      t[32 + 24 * ring + h] = {kLevels[ring][kRing[h][0]], kLevels[ring][kRing[h][1]], kLevels[ring][kRing[h][2]]};
  return t;  // 248-255 stay black
}

}  // namespace

DacTable default_dac(std::uint8_t mode) {
  DacTable t{};
  switch (mode) {
    case 0x13: return mode13_dac();
    case 0x0D:
      for (int i = 0; i < 64; ++i) t[i] = cga_colour((i & 7) | ((i >> 1) & 8));
      break;
    default:  // 03h
      for (int i = 0; i < 64; ++i) t[i] = ega_colour(i);
      break;
  }
  return t;
}

}  // namespace pc::bios
