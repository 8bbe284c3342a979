#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "parts/showone/maze_walk/ray_caster.h"

namespace maze_test {

// Wall maps with whole grid lines walled: vertical lines (x = 64 L) and
// horizontal lines (y = 64 L) from the lists, every other face open.
struct LineMaze {
  std::vector<std::uint16_t> x = std::vector<std::uint16_t>(maze_walk::kWallMapWords, 0);
  std::vector<std::uint16_t> y = std::vector<std::uint16_t>(maze_walk::kWallMapWords, 0);

  LineMaze(std::initializer_list<int> vertical, std::initializer_list<int> horizontal, std::uint16_t wall = 1) {
    for (int l : vertical)
      for (int r = 0; r < 64; ++r) x[static_cast<std::size_t>(64 * r + l)] = wall;
    for (int l : horizontal)
      for (int k = 0; k < 64; ++k) y[static_cast<std::size_t>(64 * l + k)] = wall;
  }
  // Every grid line walled.
  static LineMaze cells() {
    LineMaze m({}, {});
    for (std::size_t i = 0; i < 64 * 64; ++i) m.x[i] = m.y[i] = 1;
    return m;
  }
  maze_walk::WallMaps maps() const { return {x, y}; }
};

}  // namespace maze_test
