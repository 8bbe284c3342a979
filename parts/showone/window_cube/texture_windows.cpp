/*
 * Animates two faces by changing which part of the sheet their corners point at, leaving the
 * texels alone. The rotating window is computed afresh from its angle at each step, so rounding
 * never builds up. The zoom instead adds to the corners already in the record, so its count and
 * those corners must stay in step.
 */
#include "parts/showone/window_cube/texture_windows.h"

#include "parts/shared/angle_256/circle_256.h"

namespace window_cube {

namespace {
constexpr std::int16_t kWindowCentre = 64;
constexpr std::int16_t kHalf = 32;
constexpr std::uint16_t kZoomSteps = 20;
}  // namespace

TexturePoint rotate_window_corner(std::uint8_t angle, std::int16_t x, std::int16_t y) {
  const std::int32_t s = angle_256::circle_256[angle];
  // The index is widened before the cosine offset is added, so it runs past 255 instead of
  // wrapping; the table has to extend that far.
  const std::int32_t c = angle_256::circle_256[std::size_t{angle} + angle_256::kCosineOffset];
  const std::int32_t u = kWindowCentre + ((c * x - s * y) >> 8);
  // The subtraction turns upward y into downward v: with S = 0 and C = 256, corner (-32, 32)
  // becomes texel (32, 32), the window's top left.
  const std::int32_t v = kWindowCentre - ((s * x + c * y) >> 8);
  return {static_cast<std::int16_t>(u), static_cast<std::int16_t>(v)};
}

void step_rotating_window(RotatingWindowState& s, FaceRecord& face) {
  s.angle = static_cast<std::uint8_t>(s.angle + 1);
  face.texture_corners[0] = rotate_window_corner(s.angle, -kHalf, kHalf);
  face.texture_corners[1] = rotate_window_corner(s.angle, kHalf, kHalf);
  face.texture_corners[2] = rotate_window_corner(s.angle, kHalf, -kHalf);
  face.texture_corners[3] = rotate_window_corner(s.angle, -kHalf, -kHalf);
}

void step_zoom_window(ZoomState& s, FaceRecord& face) {
  constexpr int kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};  // corner: (u, v) direction of +s
  for (std::size_t k = 0; k < 4; ++k) {
    TexturePoint& t = face.texture_corners[k];
    // Starting from u 64 to 127 and v 128 to 191, twenty steps of -1 leave u 84 to 107 and v 148
    // to 171; the next twenty restore the start.
    t.u = static_cast<std::int16_t>(t.u + kSigns[k][0] * s.step);
    t.v = static_cast<std::int16_t>(t.v + kSigns[k][1] * s.step);
  }
  s.count = static_cast<std::uint16_t>(s.count + 1);
  if (s.count == kZoomSteps) {
    s.count = 0;
    s.step = static_cast<std::int16_t>(-s.step);
  }
}

}  // namespace window_cube
