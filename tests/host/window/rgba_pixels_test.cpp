// The window's pixels: each frame pixel's three bytes in the four of the
// texture or the window's surface, r, g, b, 255 or b, g, r, 255, whatever the
// count (whole vector steps and tails).
#include "host/window/rgba_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace host {
namespace {

TEST(RgbToRgba, EachPixelKeepsItsBytesInEitherOrderWithAnOpaqueFourth) {
  using Convert = void (*)(const std::uint8_t*, std::size_t, std::uint32_t*);
  struct Order {
    const char* name;
    Convert convert;
    int r, g, b;  // where each byte goes
  };
  for (const Order& order : {Order{"r, g, b", rgb_to_rgba, 0, 1, 2}, Order{"b, g, r", rgb_to_bgra, 2, 1, 0}}) {
    std::mt19937 random(5);
    for (std::size_t count : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 256u * 480u, 320u * 487u + 3u}) {
      SCOPED_TRACE(std::string(order.name) + ", " + std::to_string(count) + " pixels");
      std::vector<std::uint8_t> rgb(3 * count);
      for (std::uint8_t& b : rgb) b = static_cast<std::uint8_t>(random());
      // One guard pixel after the last: nothing is written past `count`.
      std::vector<std::uint32_t> out(count + 1, 0x12345678u);
      order.convert(rgb.data(), count, out.data());
      for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &out[i], 4);
        ASSERT_EQ(bytes[order.r], rgb[3 * i]) << i;
        ASSERT_EQ(bytes[order.g], rgb[3 * i + 1]) << i;
        ASSERT_EQ(bytes[order.b], rgb[3 * i + 2]) << i;
        ASSERT_EQ(bytes[3], 0xFF) << i;
      }
      EXPECT_EQ(out[count], 0x12345678u);
    }
  }
}

}  // namespace
}  // namespace host
