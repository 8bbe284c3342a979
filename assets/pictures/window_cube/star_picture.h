#pragma once
#include <array>
#include <cstdint>

// The star picture of the cube's lens faces: 128 x 128 pixels, one byte per
// pixel, rows top to bottom. A dark blue night with violet nebulae, a field of
// small stars, a few sparkling ones and one large star in the middle.
namespace window_cube_art {

inline constexpr int kStarPictureSize = 128;
using StarPicture = std::array<std::uint8_t, kStarPictureSize * kStarPictureSize>;

StarPicture make_star_picture();

}  // namespace window_cube_art
