#pragma once
#include <array>
#include <cstdint>

#include "platform/core/machine.h"

// The chain of sixteen balls on a Lissajous path: each frame clears the boxes
// the same page drew two frames before and draws the balls at their new
// places, later balls in front.
namespace star_twister {

inline constexpr int kBalls = 16;

struct BallChainState {
  std::uint16_t draw_path = 4;
  std::uint16_t erase_path = 0;
  std::uint16_t draw_height = 2;
  std::uint16_t erase_height = 0;
};

// Where one ball goes: its path record and height entry.
struct BallPlace {
  std::uint16_t path;
  std::uint16_t height;
};
using BallPlaces = std::array<BallPlace, kBalls>;

// The places of one frame's balls from a (path, height) position pair, which
// is wrapped, stored back and advanced by 2 records and 1 entry.
BallPlaces take_ball_places(std::uint16_t& path, std::uint16_t& height);

// Clears a 12-byte by 28-row box (all planes) at each erase place.
void erase_balls(pc::Machine& m, std::uint16_t segment, BallChainState& state);

// Draws the sprite at each draw place, one map-mask write per plane block.
void draw_balls(pc::Machine& m, std::uint16_t segment, BallChainState& state);

}  // namespace star_twister
