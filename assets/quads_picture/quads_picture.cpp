#include "assets/quads_picture/quads_picture.h"

#include <algorithm>
#include <cmath>

#include "assets/pixel_noise/pixel_noise.h"

namespace assets::quads_picture {

namespace {

constexpr int kHorizon = 128;        // first row of the ground
constexpr int kSunX = 160, kSunY = 100, kSunRadius = 58;
constexpr int kSkySteps = 40;        // colours 168 (horizon) to 208 (top)

constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

using pixel_noise::noise;
using pixel_noise::triangle;

// Height of the mountains above the horizon at column x: 6 to about 30 rows.
int ridge_height(int x) {
  return 6 + triangle(x * 3 + 40, 190) * 16 / 95 + triangle(x * 7 + 13, 58) * 7 / 29 - (x > 120 && x < 200 ? 6 : 0);
}

// The sky: night blue at the top to orange at the horizon, brighter round
// the sun, dithered between neighbouring colours.
std::uint8_t sky(int x, int y) {
  const double t = static_cast<double>(y) / (kHorizon - 1);
  const double dx = x - kSunX, dy = (y - kSunY) * 1.6;
  const double glow = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / 170.0) * 0.35;
  const double s = std::clamp(t * t * 0.7 + t * 0.3 + glow, 0.0, 1.0);
  const int step = std::clamp((static_cast<int>(s * kSkySteps * 16) + kBayer[y & 3][x & 3]) / 16, 0, kSkySteps);
  if (step < 10 && noise(x, y, 5) % 160 == 0) return static_cast<std::uint8_t>(noise(x, y, 6) & 1 ? kGrey : kDarkGrey);
  return static_cast<std::uint8_t>(kSky + kSkySteps - step);
}

// The sun: orange at the top to brown at the bottom, cut by gaps that grow
// toward its foot.
bool sun(int x, int y, std::uint8_t& colour) {
  const int dx = x - kSunX, dy = y - kSunY;
  if (dx * dx + dy * dy > kSunRadius * kSunRadius) return false;
  if (dy > -34) {
    const int band = (dy + 34) % 9;
    if (band < 1 + (dy + 34) / 14) return false;
  }
  colour = static_cast<std::uint8_t>(kSun + (dy + kSunRadius) * 27 / (2 * kSunRadius));
  return true;
}

// The ground: black with a grid in perspective, red far off and orange-red
// near, and the sun's reflection in the sun's own colours.
std::uint8_t ground(int x, int y) {
  const int d = y - kHorizon;  // 0 at the horizon, 71 at the bottom row
  const double z = 2000.0 / (d + 2.0);
  const double z_next = 2000.0 / (d + 3.0);
  const int grid_colour = d >= 36 ? kOrangeRed + (71 - d) / 4 : kRed + (35 - d) / 5;
  // The reflection: wavering rows of dashes under the sun.
  const int half = 46 - d * 2 / 3;
  const int wobble = triangle(d * 9, 14) - 3;
  if (half > 0 && d % 3 != 2 && std::abs(x - kSunX + wobble) < half && noise(x / 6, y, 9) % 5 != 0)
    return static_cast<std::uint8_t>(kSun + std::min(27, d * 2 / 3));
  if (static_cast<int>(z / 60.0) != static_cast<int>(z_next / 60.0)) return static_cast<std::uint8_t>(grid_colour);
  const double across = (x - kSunX) * z / 320.0;
  const double across_next = (x + 1 - kSunX) * z / 320.0;
  if (std::floor(across / 4.0) != std::floor(across_next / 4.0)) return static_cast<std::uint8_t>(grid_colour);
  return static_cast<std::uint8_t>(kBlack + noise(x, y, 3) % 28);  // all black: 128 to 155
}

}  // namespace

std::vector<std::uint8_t> make_quads_picture() {
  std::vector<std::uint8_t> p(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t c;
      if (y >= kHorizon) {
        c = ground(x, y);
      } else if (const int h = ridge_height(x); y >= kHorizon - h) {
        c = static_cast<std::uint8_t>(kDarkBlue + (y - (kHorizon - h)) * 9 / h);
      } else if (!sun(x, y, c)) {
        c = sky(x, y);
      }
      p[static_cast<std::size_t>(y * kWidth + x)] = c;
    }
  }
  return p;
}

void add_outputs(Registry& r) { r.add(kFileName, make_quads_picture); }

}  // namespace assets::quads_picture
