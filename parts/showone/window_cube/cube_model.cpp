/*
 * Builds a cube's corners in 16.16 and carries them to the screen with one set of rotation terms
 * for each frame. update_cube_angles has to fill those terms before transform_points reads them,
 * and it leaves the angles already stepped for the next frame.
 */
#include "parts/showone/window_cube/cube_model.h"

#include "parts/shared/rotation_1024/copies.h"

namespace window_cube {

namespace cp = rotation_1024::copies;

Corners cube_corners(int half) {
  constexpr int kSigns[8][3] = {{-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1},
                                {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},  {-1, 1, 1}};
  Corners c{};
  for (std::size_t i = 0; i < 8; ++i)
    c[i] = {rotation_1024::to_fixed(kSigns[i][0] * half), rotation_1024::to_fixed(kSigns[i][1] * half),
            rotation_1024::to_fixed(kSigns[i][2] * half)};
  return c;
}

namespace {
// The mask wraps both ways round the 1024-unit turn: 0 - 3 becomes 1021, and 1023 + 4 becomes 3.
std::uint16_t stepped(std::uint16_t angle, int step) { return static_cast<std::uint16_t>((angle + step) & 0x3FF); }
}  // namespace

void update_cube_angles(CubeAngles& angles, RotationTerms& terms) {
  terms.c = rotation_1024::angle_terms(cp::window_cube_cosine, angles.c);
  angles.c = stepped(angles.c, kAngleStepC);
  terms.b = rotation_1024::angle_terms(cp::window_cube_cosine, angles.b);
  angles.b = stepped(angles.b, kAngleStepB);
  terms.a = rotation_1024::angle_terms(cp::window_cube_cosine, angles.a);
  angles.a = stepped(angles.a, kAngleStepA);
}

// Both arrays must hold count entries; a count of 0 writes nothing.
void transform_points(const RotationTerms& terms, const Point* from, ScreenPoint* to, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    to[i] = rotation_1024::project_point(cp::window_cube_projection,
                                         rotation_1024::rotate_point(cp::window_cube_rotation, terms, from[i]));
}

}  // namespace window_cube
