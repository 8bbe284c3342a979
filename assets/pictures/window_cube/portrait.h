#pragma once
#include <array>
#include <cstdint>

// The portrait of the cube's two plain faces: 64 x 64 pixels, rows top to
// bottom. A woman with dark auburn hair, lit from the upper left, against a
// teal ground, in a violet collar.
namespace window_cube_art {

inline constexpr int kPortraitSize = 64;
using Portrait = std::array<std::uint8_t, kPortraitSize * kPortraitSize>;

Portrait make_portrait();

}  // namespace window_cube_art
