#include "assets/pictures/window_cube/star_picture.h"

#include <algorithm>
#include <cmath>

#include "assets/pictures/window_cube/raster.h"
#include "assets/pictures/window_cube/sheet_colours.h"

namespace window_cube_art {

namespace {

using namespace raster;
constexpr int kSize = kStarPictureSize;

struct Sparkle {
  double x, y;
  double core;   // radius of the white core
  double glow;   // radius of the glow
  double spike;  // length of the four spikes
  bool diagonal; // four more, shorter spikes on the diagonals
};

// The large star in the middle and the sparkling ones around it.
constexpr Sparkle kSparkles[] = {
    {64, 62, 2.6, 9, 30, true},   {22, 24, 1.2, 4.5, 12, false}, {104, 18, 1.0, 4, 10, false},
    {98, 92, 1.4, 5, 15, true},   {30, 100, 1.1, 4.5, 11, false}, {74, 112, 0.8, 3.5, 8, false},
    {112, 58, 0.8, 3.5, 8, false}, {46, 40, 0.7, 3, 6, false},   {14, 70, 0.8, 3, 7, false},
};

// Brightness of a sparkle at a pixel: 0 (none) to 1 (core).
double sparkle_light(const Sparkle& s, double x, double y) {
  // The picture tiles, so a sparkle near an edge reaches across it.
  double dx = x - s.x, dy = y - s.y;
  if (dx > kSize / 2) dx -= kSize;
  if (dx < -kSize / 2) dx += kSize;
  if (dy > kSize / 2) dy -= kSize;
  if (dy < -kSize / 2) dy += kSize;
  const double d = std::sqrt(dx * dx + dy * dy);
  double light = 0;
  if (d < s.core) light = 1;
  light = std::max(light, 0.8 * (1 - smoothstep(0, s.glow, d)) * (1 - smoothstep(0, s.glow, d)));
  auto spike = [&](double along, double across, double length) {
    if (along > length) return 0.0;
    const double width = 0.6 + 0.9 * (1 - along / length);
    return (1 - along / length) * (1 - smoothstep(0, width, across));
  };
  const double ax = std::fabs(dx), ay = std::fabs(dy);
  light = std::max(light, 0.95 * spike(ax, ay, s.spike));
  light = std::max(light, 0.95 * spike(ay, ax, s.spike));
  if (s.diagonal) {
    const double u = std::fabs(dx + dy) / std::sqrt(2.0), v = std::fabs(dx - dy) / std::sqrt(2.0);
    light = std::max(light, 0.7 * spike(u, v, s.spike * 0.45));
    light = std::max(light, 0.7 * spike(v, u, s.spike * 0.45));
  }
  return light;
}

std::uint8_t star_colour(double light) {
  if (light > 0.92) return colour::kWhite;
  if (light > 0.7) return colour::kStarGlow + 3;
  if (light > 0.48) return colour::kStarGlow + 2;
  if (light > 0.3) return colour::kStarGlow + 1;
  return colour::kStarGlow;
}

// The night: three blues, darker at the top, with two violet nebulae.
std::uint8_t ground(int x, int y) {
  const double haze = fractal_noise(x, y, 32, kSize, 7);
  const double wisps = fractal_noise(x + 40, y + 9, 16, kSize, 21);
  const double nebula = smoothstep(0.52, 0.78, 0.6 * haze + 0.4 * wisps);
  if (nebula > 0.55 + 0.3 * bayer4(x, y)) return colour::kNebulaLight;
  if (nebula > 0.12 + 0.4 * bayer4(x + 1, y + 2)) return colour::kNebula;
  const double v = 0.25 + 0.45 * haze + 0.2 * y / kSize;
  return static_cast<std::uint8_t>(colour::kBlueRamp + 1 + dithered_shade(v, 3, x, y));
}

}  // namespace

StarPicture make_star_picture() {
  StarPicture p{};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) p[static_cast<std::size_t>(y * kSize + x)] = ground(x, y);
  // Small stars: one in about 40 pixels, brighter ones rarer.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const double h = hash01(x, y, 99);
      if (h > 0.975) {
        const double brightness = hash01(x, y, 5);
        p[static_cast<std::size_t>(y * kSize + x)] =
            brightness > 0.85 ? colour::kWhite : static_cast<std::uint8_t>(colour::kStarGlow + brightness * 4);
      }
    }
  for (const Sparkle& s : kSparkles) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const double light = sparkle_light(s, x + 0.5, y + 0.5);
        if (light < 0.12) continue;
        std::uint8_t& px = p[static_cast<std::size_t>(y * kSize + x)];
        const std::uint8_t c = star_colour(light);
        // Keep the brighter of what is there and the sparkle.
        auto rank = [](std::uint8_t v) { return v == colour::kWhite ? 10 : (v >= colour::kStarGlow && v <= colour::kStarGlow + 3 ? v - colour::kStarGlow + 1 : 0); };
        if (rank(c) > rank(px)) px = c;
      }
  }
  return p;
}

}  // namespace window_cube_art
