#pragma once
#include <array>
#include <cstdint>

#include "parts/showone/window_cube/cube_model.h"

// The cube's six faces: where their corners lie on screen and on the texture.
namespace window_cube {

inline constexpr int kSheetWidth = 256;
inline constexpr int kSheetHeight = 192;
inline constexpr std::size_t kSheetBytes = kSheetWidth * kSheetHeight;  // 49,152
using Sheet = std::array<std::uint8_t, kSheetBytes>;

struct TexturePoint {
  std::int16_t u = 0, v = 0;
  friend bool operator==(const TexturePoint&, const TexturePoint&) = default;
};

struct FaceRecord {
  std::array<ScreenPoint, 4> corners{};   // screen corners 0 to 3
  const std::uint8_t* texture = nullptr;  // 256 x 192 bytes, 256 a row
  std::array<TexturePoint, 4> texture_corners{};
  std::uint16_t corner_mask = 3;          // corner indices wrap with it
};

inline constexpr std::size_t kFaces = 6;
using FaceRecords = std::array<FaceRecord, kFaces>;

// The faces' projected corners p0..p7, corners 0 to 3 of each face.
inline constexpr std::array<std::array<std::uint8_t, 4>, kFaces> kFaceCorners = {{
    {0, 1, 2, 3},  // z = -40
    {4, 5, 6, 7},  // z = +40
    {1, 6, 5, 2},  // x = +40
    {3, 4, 7, 0},  // x = -40
    {0, 7, 6, 1},  // y = +40
    {2, 5, 4, 3},  // y = -40
}};

// Every face samples `sheet`; texture corners as the part starts (face 1's
// are set every frame before it is drawn).
void init_face_records(FaceRecords& faces, const std::uint8_t* sheet);

void assign_face_corners(FaceRecords& faces, const ScreenCorners& projected);

// (x2 - x0)(y1 - y0) - (x1 - x0)(y2 - y0) of screen corners 0, 1 and 2.
std::int32_t corner_cross_product(const FaceRecord& face);

// A face faces the viewer when its corners run clockwise on screen (rows
// growing downward) or it is seen edge-on: cross product <= 0.
inline bool face_visible(const FaceRecord& face) { return corner_cross_product(face) <= 0; }

}  // namespace window_cube
