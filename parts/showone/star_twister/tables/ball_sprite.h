#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace star_twister {

inline constexpr int kBallWidth = 31;
inline constexpr int kBallHeight = 27;
inline constexpr std::uint8_t kBallFirstColour = 208;

// One sprite row: an opaque run from column `first` (values 0 to 47, added to
// colour 208); the columns outside it are transparent.
struct BallSpriteRow {
  int first;
  std::span<const std::uint8_t> shades;
  int last() const { return first + static_cast<int>(shades.size()) - 1; }
};

extern const std::array<BallSpriteRow, kBallHeight> ball_sprite;

}  // namespace star_twister
