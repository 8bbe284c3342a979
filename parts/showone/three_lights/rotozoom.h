#pragma once
#include <cstdint>
#include <span>

#include "parts/showone/three_lights/face_drawing.h"
#include "platform/core/machine.h"

// The three lights' background: a 256x256 picture turned and zoomed over the
// whole draw page, one picture byte per block of 4x2 pixels, through a full
// cycle of turn and zoom every 256 frames.
namespace three_lights {

inline constexpr std::size_t kPictureBytes = 256 * 256;
using Picture = std::span<const std::uint8_t, kPictureBytes>;

// Every sample is taken this far into the picture (row 59, column 176).
inline constexpr std::uint16_t kSampleOrigin = 0x3BB0;
inline constexpr int kRowPairs = 120;
inline constexpr int kBlockColumns = 64;

// 8.8 steps: s = 256 + 4 cos(a), t = 256 + 2 cos(a + 32), read from the shared
// angle_256 circle.
struct RotozoomSteps {
  std::int16_t s;
  std::int16_t t;
  friend constexpr bool operator==(RotozoomSteps, RotozoomSteps) = default;
};

RotozoomSteps rotozoom_steps(std::uint16_t angle);

// Both steps plus 80h, then every block of the page: one block right moves
// the sample by (-s', -t'), one row pair down by (t', -s'), in 8.8 texels.
void draw_rotozoom(pc::Machine& m, const DrawTarget& target, Picture picture, RotozoomSteps steps);

// The page at `angle`, then the angle advances by one (modulo 256).
void rotozoom_frame(pc::Machine& m, const DrawTarget& target, Picture picture, std::uint16_t& angle);

// The picture offset the block at (block column c, row pair r) samples.
std::uint16_t rotozoom_sample_offset(RotozoomSteps steps, int row_pair, int column);

}  // namespace three_lights
