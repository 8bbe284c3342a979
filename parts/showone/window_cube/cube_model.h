#pragma once
#include <array>
#include <cstdint>

#include "parts/shared/rotation_1024/rotation.h"

// The cube's geometry and turning: its corners, the wire cube's, the three
// cube angles and the frame's rotation terms.
namespace window_cube {

using rotation_1024::Point;
using rotation_1024::RotationTerms;
using rotation_1024::ScreenPoint;

using Corners = std::array<Point, 8>;
using ScreenCorners = std::array<ScreenPoint, 8>;

// The eight corners of a cube with coordinates +-half, in the corner order
// (-,+,-), (+,+,-), (+,-,-), (-,-,-), (-,-,+), (+,-,+), (+,+,+), (-,+,+).
Corners cube_corners(int half);

inline constexpr int kCubeHalfSide = 40;  // window_cube_vertices
inline constexpr int kWireHalfSide = 37;  // wire_cube

// cube_angles (angle_1024): A turns first, B second, C last.
struct CubeAngles {
  std::uint16_t a = 0, b = 0, c = 0;
  friend bool operator==(const CubeAngles&, const CubeAngles&) = default;
};

inline constexpr int kAngleStepA = 4, kAngleStepB = -3, kAngleStepC = 1;

// Fills the rotation terms from the angles as they stand (C, then B, then A),
// advancing each angle after its terms.
void update_cube_angles(CubeAngles& angles, RotationTerms& terms);

// rotate_points then project_points with the window cube's copies.
void transform_points(const RotationTerms& terms, const Point* from, ScreenPoint* to, std::size_t count);

}  // namespace window_cube
