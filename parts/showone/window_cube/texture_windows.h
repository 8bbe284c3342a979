#pragma once
#include <cstdint>

#include "parts/showone/window_cube/face_records.h"

// The two faces that animate by moving their texture corners: face 1's
// square window turning over the star picture, face 2's window zooming in and
// out of the checkerboard.
namespace window_cube {

struct RotatingWindowState {
  std::uint8_t angle = 0;  // angle_256
};

struct ZoomState {
  std::int16_t step = -1;
  std::uint16_t count = 0;  // 0 to 19
};

// u = 64 + ((C x - S y) >> 8), v = 64 - ((S x + C y) >> 8) with S and C of
// the window's angle from the shared angle_256 circle.
TexturePoint rotate_window_corner(std::uint8_t angle, std::int16_t x, std::int16_t y);

// Turns the window by one step and sets face 1's four texture corners.
void step_rotating_window(RotatingWindowState& s, FaceRecord& face);

// Moves face 2's corners one texel toward the centre (step -1) or away from
// it (+1); the direction turns after every 20 steps.
void step_zoom_window(ZoomState& s, FaceRecord& face);

}  // namespace window_cube
