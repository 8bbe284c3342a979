#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "parts/shared/texel_walk/texel_walk.h"

namespace {

using texel_walk::read_texels;
using texel_walk::Walk;

// A 64 KB texture whose bytes tell their addresses apart.
std::vector<std::uint8_t> numbered_texture() {
  std::vector<std::uint8_t> t(0x10000);
  for (std::size_t a = 0; a < t.size(); ++a) t[a] = static_cast<std::uint8_t>(a * 7 + (a >> 8));
  return t;
}

TEST(TexelWalk, ReadsTheTexelsOfAPlainLoopAtEveryLengthAndWrap) {
  const std::vector<std::uint8_t> texture = numbered_texture();
  const auto byte = [&](std::uint32_t a) { return texture[a]; };
  struct Case {
    std::uint32_t u, du, v, dv;
  };
  // Steps up and down, positions that wrap at 32 bits on the way, a step
  // whose lanes' sum passes 32 bits at once.
  const Case cases[] = {
      {0x00120000, 0x00018000, 0x00340000, 0x00004000},
      {0xFFFF8000, 0x00030000, 0x7FFFC000, 0xFFFF0000},
      {0x00000000, 0xFFFFFFFF, 0x80000000, 0x40000001},
  };
  for (const Case& c : cases) {
    for (int n : {0, 1, 3, 4, 5, 64, 255, 256}) {
      std::array<std::uint8_t, texel_walk::kMostTexels> one{}, two{};
      read_texels(one.data(), n, [](auto p) { return p >> 16; }, byte, Walk(c.u, c.du));
      read_texels(two.data(), n, [](auto u, auto v) { return (((v >> 8) & 0xFF00) + (u >> 16)) & 0xFFFF; }, byte,
                  Walk(c.u, c.du), Walk(c.v, c.dv));
      for (int i = 0; i < n; ++i) {
        const std::uint32_t u = c.u + static_cast<std::uint32_t>(i) * c.du;
        const std::uint32_t v = c.v + static_cast<std::uint32_t>(i) * c.dv;
        ASSERT_EQ(one[static_cast<std::size_t>(i)], texture[u >> 16]) << n << " texel " << i;
        ASSERT_EQ(two[static_cast<std::size_t>(i)], texture[((v >> 16) * 256 + (u >> 16)) & 0xFFFF]) << n << " texel " << i;
      }
      // Nothing past the n texels is written.
      for (std::size_t i = static_cast<std::size_t>(n); i < one.size(); ++i) ASSERT_EQ(one[i] | two[i], 0) << n;
    }
  }
}

}  // namespace
