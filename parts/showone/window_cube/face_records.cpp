/*
 * Ties the cube's geometry to its textures. init_face_records runs once to place each face on the
 * sheet; assign_face_corners must then run after each projection, before corner_cross_product or
 * the filler reads the screen corners. The records keep a pointer to the sheet rather than its
 * bytes, so the sheet has to outlive them.
 */
#include "parts/showone/window_cube/face_records.h"

namespace window_cube {

namespace {

constexpr std::array<TexturePoint, 4> square(std::int16_t u0, std::int16_t v0, std::int16_t u1, std::int16_t v1) {
  return {{{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}}};
}

}  // namespace

void init_face_records(FaceRecords& faces, const std::uint8_t* sheet) {
  constexpr std::array<std::array<TexturePoint, 4>, kFaces> kStart = {{
      square(0, 0, 127, 127),      // the star picture with the lens
      {},                          // the rotating window, set before use
      square(64, 128, 127, 191),   // the checkerboard
      square(0, 128, 63, 191),     // the scroller
      square(128, 128, 191, 191),  // the portrait
      square(128, 128, 191, 191),
  }};
  for (std::size_t f = 0; f < kFaces; ++f) {
    faces[f].texture = sheet;
    faces[f].texture_corners = kStart[f];
    // With mask 3 the index after 3 wraps to 0 (4 & 3 = 0) and the one before 0 wraps to 3.
    faces[f].corner_mask = 3;
  }
}

void assign_face_corners(FaceRecords& faces, const ScreenCorners& projected) {
  for (std::size_t f = 0; f < kFaces; ++f)
    for (std::size_t k = 0; k < 4; ++k) faces[f].corners[k] = projected[kFaceCorners[f][k]];
}

std::int32_t corner_cross_product(const FaceRecord& face) {
  const ScreenPoint p0 = face.corners[0], p1 = face.corners[1], p2 = face.corners[2];
  // Corners (0, 0), (10, 0), (10, 10) as (column, row) give 10 * 0 - 10 * 10 = -100, a visible
  // face.
  const std::int64_t v = std::int64_t{p2.column - p0.column} * (p1.row - p0.row) -
                         std::int64_t{p1.column - p0.column} * (p2.row - p0.row);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));  // kept to 32 bits
}

}  // namespace window_cube
