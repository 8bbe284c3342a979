#include "assets/pictures/window_cube/portrait.h"

#include <cmath>

#include "assets/pictures/window_cube/raster.h"
#include "assets/pictures/window_cube/sheet_colours.h"

namespace window_cube_art {

namespace {

using namespace raster;
constexpr int kSize = kPortraitSize;

// Light from the upper left, toward the viewer.
constexpr double kLx = -0.45, kLy = -0.55, kLz = 0.70;

std::uint8_t ramp_colour(std::uint8_t first, int shades, double v, int x, int y) {
  return static_cast<std::uint8_t>(first + dithered_shade(v, shades, x, y));
}

// Lambert light of an ellipsoid's surface at (x, y), centre (cx, cy), radii
// (rx, ry); negative outside it.
double ellipsoid_light(double x, double y, double cx, double cy, double rx, double ry) {
  const double nx = (x - cx) / rx, ny = (y - cy) / ry;
  const double r2 = nx * nx + ny * ny;
  if (r2 >= 1) return -1;
  const double nz = std::sqrt(1 - r2);
  return clamp01(nx * kLx + ny * kLy + nz * kLz);
}

bool inside_ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double nx = (x - cx) / rx, ny = (y - cy) / ry;
  return nx * nx + ny * ny < 1;
}

// The face: head ellipsoid, eyes, brows, nose and mouth. Returns false where
// the pixel is not part of the face.
bool face_pixel(double x, double y, int px, int py, std::uint8_t& out) {
  const double light = ellipsoid_light(x, y, 32, 30, 13.5, 17.5);
  if (light < 0) return false;
  double skin = 0.15 + 0.85 * light;
  // Cheeks a little warmer and rounder, the eye sockets a little deeper.
  for (double ex : {26.0, 38.0}) {
    const double d = std::hypot((x - ex) / 4.5, (y - 27) / 2.8);
    if (d < 1.6) skin -= 0.18 * (1.6 - d) / 1.6;
    // Eye: white, iris, glint.
    if (std::hypot((x - ex) / 3.6, (y - 27.5) / 1.6) < 1) {
      const double iris = std::hypot(x - ex - 0.3, y - 27.6);
      if (iris < 0.9) {
        out = colour::kIris;
      } else if (iris < 1.8) {
        out = ramp_colour(colour::kIris, colour::kIrisShades, 0.35 + 0.5 * (1.8 - iris), px, py);
      } else {
        out = colour::kSkin + colour::kSkinShades - 2;
      }
      if (std::hypot(x - ex + 0.6, y - 26.8) < 0.55) out = colour::kWhite;
      return true;
    }
    // Upper lid line and brow.
    if (std::fabs(std::hypot((x - ex) / 3.9, (y - 27.9) / 2.1) - 1) < 0.16 && y < 28) {
      out = colour::kHair + 1;
      return true;
    }
    const double brow_y = 22.8 + 0.06 * (x - ex) * (x - ex);
    if (std::fabs(x - ex) < 4.2 && std::fabs(y - brow_y) < 0.75) {
      out = colour::kHair + 2;
      return true;
    }
  }
  // Nose: a lit ridge and a shadow on its right, then the nostrils.
  if (y > 28 && y < 36.5) {
    const double ridge = 31.2 - 0.15 * (y - 28);
    if (std::fabs(x - ridge) < 0.7) skin += 0.15;
    if (x > ridge + 0.8 && x < ridge + 2.2) skin -= 0.22 * (y - 28) / 8;
  }
  if (std::hypot((x - 30) / 1.0, (y - 36.2) / 0.6) < 1 || std::hypot((x - 34) / 1.0, (y - 36.2) / 0.6) < 1)
    skin -= 0.35;
  // Mouth: two lips and the line between them.
  const double mx = (x - 32) / 5.2;
  if (std::fabs(mx) < 1) {
    const double top = 40.2 - 0.8 * (1 - mx * mx), mid = 41.3, bottom = 41.6 + 1.5 * (1 - mx * mx);
    if (y > top && y < bottom) {
      if (std::fabs(y - mid) < 0.35) {
        out = colour::kLips;
      } else {
        const double lip = y < mid ? 0.45 : 0.8;
        out = ramp_colour(colour::kLips, colour::kLipShades, lip * (0.4 + 0.6 * light), px, py);
      }
      return true;
    }
  }
  out = ramp_colour(colour::kSkin, colour::kSkinShades, skin, px, py);
  return true;
}

// Long hair framing the face, with strands.
bool hair_pixel(double x, double y, int px, int py, bool front, std::uint8_t& out) {
  bool in;
  if (front) {
    // The fringe sweeps from upper left across the forehead.
    const double edge = 18.5 + 0.004 * (x - 44) * (x - 44) * (x < 44 ? 1 : 0) + 1.4 * std::sin(x * 0.5);
    in = inside_ellipse(x, y, 32, 24, 16, 14) && y < edge && y > 8;
    in = in || (inside_ellipse(x, y, 32, 30, 15.5, 19) && !inside_ellipse(x, y, 32.5, 32, 12.2, 17.5) && y < 40);
  } else {
    in = inside_ellipse(x, y, 32, 30, 20, 22) || (std::fabs(x - 32) < 19 - 0.1 * (y - 40) && y >= 30 && y < 58);
  }
  if (!in) return false;
  const double strands = 0.5 + 0.5 * std::sin(x * 1.3 + 0.35 * y + 2 * value_noise(x, y, 8, 64, 3));
  const double light = clamp01(0.55 - 0.012 * (x - 14) - 0.01 * (y - 10)) * (0.55 + 0.45 * strands);
  out = ramp_colour(colour::kHair, colour::kHairShades, (front ? 0.15 : 0.0) + light, px, py);
  return true;
}

std::uint8_t portrait_pixel(int px, int py) {
  const double x = px + 0.5, y = py + 0.5;
  std::uint8_t c = 0;
  if (hair_pixel(x, y, px, py, true, c)) return c;
  if (face_pixel(x, y, px, py, c)) return c;
  // Neck, shaded under the jaw, then the collar and shoulders.
  if (std::fabs(x - 32) < 6.5 && y > 40 && y < 56) {
    const double v = 0.25 + 0.35 * smoothstep(44, 54, y) - 0.02 * (x - 32);
    return ramp_colour(colour::kSkin, colour::kSkinShades, v, px, py);
  }
  const double shoulder = ellipsoid_light(x, y, 32, 74, 30, 22);
  if (shoulder >= 0) {
    const double fold = 0.15 * std::sin(0.6 * x + 0.2 * y);
    return ramp_colour(colour::kCloth, colour::kClothShades, 0.2 + 0.7 * shoulder + fold, px, py);
  }
  if (hair_pixel(x, y, px, py, false, c)) return c;
  // Ground: a teal glow behind the head, darker toward the corners.
  const double glow = 1 - smoothstep(6, 44, std::hypot(x - 26, y - 22));
  return ramp_colour(colour::kBackdrop, colour::kBackdropShades, 0.1 + 0.85 * glow, px, py);
}

}  // namespace

Portrait make_portrait() {
  Portrait p{};
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) p[static_cast<std::size_t>(y * kSize + x)] = portrait_pixel(x, y);
  return p;
}

}  // namespace window_cube_art
