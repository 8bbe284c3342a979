#include "assets/pictures/window_cube/fendo1_picture.h"

#include <cmath>

#include "assets/pictures/window_cube/raster.h"
#include "assets/pictures/window_cube/sheet_colours.h"

namespace window_cube_art {

namespace {

using namespace raster;

constexpr int kHorizon = 112;
constexpr double kSunX = 128, kSunY = 80, kSunRadius = 42;

std::uint8_t shade(std::uint8_t first, int count, double v, int x, int y) {
  return static_cast<std::uint8_t>(first + dithered_shade(v, count, x, y));
}

// Height of a range of hills above the horizon at column x.
double hills(double x, double base, double height, int cell, std::uint32_t seed) {
  return base + height * fractal_noise(x, 0, cell, 256, seed);
}

std::uint8_t sky_pixel(int x, int y) {
  // Stars in the dark upper sky, fewer toward the glow.
  if (y < 60 && hash01(x, y, 41) > 0.985 - 0.0002 * y) return colour::kSkyStar;
  const double v = static_cast<double>(y) / kHorizon;
  return shade(colour::kSky, colour::kSkyShades, v * v * 0.35 + v * 0.65, x, y);
}

bool sun_pixel(int x, int y, std::uint8_t& out) {
  const double d = std::hypot(x + 0.5 - kSunX, y + 0.5 - kSunY);
  if (d >= kSunRadius) return false;
  // Cut into stripes that widen toward the horizon.
  const double below = y - (kSunY - 6);
  if (below > 0) {
    const double period = 9 - below / 8;
    const double gap = 1 + below / 9;
    if (std::fmod(below, period < 4 ? 4 : period) < gap) return false;
  }
  const double v = (y - (kSunY - kSunRadius)) / (2 * kSunRadius) * 1.2;
  out = shade(colour::kSun, colour::kSunShades, v, x, y);
  return true;
}

// The floor seen from a height: row y lies at distance kDepthScale / (y -
// horizon); column x at lateral position (x - 128) * distance / kFocal.
constexpr double kDepthScale = 2400, kFocal = 240;
constexpr double kAcrossSpacing = 12, kAlongSpacing = 8;

// How strongly a grid line at `distance` pixels covers a pixel, when the
// lines lie `gap` pixels apart. Lines closer together than a few pixels fade
// out instead of breaking into dots.
double line_strength(double distance, double gap) {
  if (gap < 7) return 0;
  return smoothstep(7, 16, gap) * (1 - smoothstep(0.35, 1.05, distance));
}

std::uint8_t floor_pixel(int x, int y) {
  const double rows_below = y + 0.5 - kHorizon;
  const double depth = kDepthScale / rows_below;
  const double nearness = 1 - clamp01((depth - 30) / 300);
  // Lines across: constant distance, one pixel row spans depth^2 / scale.
  const double per_row = depth * depth / kDepthScale;
  const double off_across = std::fabs(depth / kAcrossSpacing - std::floor(depth / kAcrossSpacing + 0.5));
  const double across = line_strength(off_across * kAcrossSpacing / per_row, kAcrossSpacing / per_row);
  // Lines along: rays from the vanishing point, measured square to the ray.
  const double dx = x + 0.5 - 128;
  const double k = std::floor(dx * depth / kFocal / kAlongSpacing + 0.5);
  const double slope = k * kAlongSpacing * kFocal / kDepthScale;  // columns per row below the horizon
  const double norm = std::sqrt(1 + slope * slope);
  const double along = line_strength(std::fabs(dx - slope * rows_below) / norm, kAlongSpacing * kFocal / depth / norm);
  const double line = across > along ? across : along;
  if (line > 0.3) return shade(colour::kGrid, colour::kGridShades, 0.1 + 0.9 * nearness * line, x, y);
  // The sun mirrored in the floor: broken bands of its colours under it,
  // narrowing and fading toward the front.
  const double half_width = kSunRadius * (1 - 0.55 * rows_below / (kFendoHeight - kHorizon));
  const double across_sun = std::fabs(x + 0.5 - kSunX) / half_width;
  const double ripple = value_noise(x * 0.25, rows_below * 1.7, 4, 64, 57);
  if (across_sun < 1 && ripple > 0.35 + 0.5 * across_sun * across_sun + 0.004 * rows_below)
    return shade(colour::kSun, colour::kSunShades, 0.45 + 0.55 * rows_below / (kFendoHeight - kHorizon), x, y);
  // The floor glows near the horizon and darkens toward the front.
  const double glow = 1 - smoothstep(0, 60, rows_below);
  return shade(colour::kFloor, colour::kFloorShades, 0.15 + 0.85 * glow, x, y);
}

std::uint8_t picture_pixel(int x, int y) {
  if (y >= kHorizon) return floor_pixel(x, y);
  const double far_top = kHorizon - hills(x, 4, 22, 64, 11);
  const double near_top = kHorizon - hills(x + 300, 1, 13, 32, 23);
  if (y >= near_top) {
    const double rim = 1 - smoothstep(0, 3, y - near_top);
    return shade(colour::kNearHills, colour::kHillShades, 0.15 + 0.35 * (1 - (y - near_top) / 30) + 0.5 * rim, x, y);
  }
  if (y >= far_top) {
    const double haze = static_cast<double>(y - far_top) / (kHorizon - far_top + 1);
    return shade(colour::kFarHills, colour::kHillShades, 0.2 + 0.6 * haze + 0.2 * fractal_noise(x, y, 8, 256, 31), x, y);
  }
  std::uint8_t c = 0;
  if (sun_pixel(x, y, c)) return c;
  return sky_pixel(x, y);
}

}  // namespace

std::vector<std::uint8_t> make_fendo1_picture() {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(kFendoWidth * kFendoHeight));
  for (int y = 0; y < kFendoHeight; ++y)
    for (int x = 0; x < kFendoWidth; ++x) p[static_cast<std::size_t>(y * kFendoWidth + x)] = picture_pixel(x, y);
  return p;
}

}  // namespace window_cube_art
