/*
 * Assembles the pillar field's palette on the first call and returns the same constant table from
 * then on. The title's colours go in first at the front, then three ramps of 32 colours are
 * mirrored from their stored rising halves, and white is set last at the very end.
 */
#include "parts/showtwo/pillar_field/pillar_palette.h"

#include <algorithm>
#include <array>

#include "assets/pillar_title/pillar_title.h"

namespace pillar_field {

namespace {

using Rgb = std::array<std::uint8_t, 3>;

// The rising halves of the three ramps, colours base + 0 to base + 15; base +
// 16 to base + 31 repeat them in reverse.
constexpr std::array<std::array<Rgb, 16>, 3> kRampHalves = {{
    {{{34, 0, 23}, {35, 0, 25}, {37, 1, 27}, {38, 1, 29}, {40, 2, 31}, {42, 3, 34}, {43, 4, 36}, {45, 5, 38},
      {46, 6, 41}, {48, 8, 43}, {50, 9, 45}, {51, 11, 48}, {53, 12, 50}, {54, 13, 53}, {56, 15, 55}, {58, 17, 58}}},
    {{{0, 21, 33}, {1, 23, 35}, {4, 25, 37}, {7, 27, 39}, {10, 30, 41}, {13, 32, 43}, {17, 35, 45}, {21, 38, 47},
      {25, 40, 49}, {30, 43, 51}, {34, 46, 53}, {40, 49, 55}, {45, 52, 57}, {50, 56, 59}, {56, 59, 61}, {63, 63, 63}}},
    {{{63, 39, 0}, {63, 40, 3}, {63, 42, 7}, {63, 43, 11}, {63, 45, 16}, {63, 47, 20}, {63, 48, 24}, {63, 50, 28},
      {63, 51, 33}, {63, 53, 37}, {63, 55, 41}, {63, 56, 45}, {63, 58, 50}, {63, 59, 54}, {63, 61, 58}, {63, 63, 63}}},
}};

frame::vga::DacPalette make_pillar_palette() {
  // Zero-filled first: the colours that no later step writes, 224 to 254, stay black because of
  // this.
  frame::vga::DacPalette p{};
  const auto title = assets::pillar_title::make_title_colours();
  std::copy(title.begin(), title.end(), p.begin());
  const auto set = [&](int colour, const Rgb& c) { std::copy(c.begin(), c.end(), p.begin() + 3 * colour); };
  for (int ramp = 0; ramp < 3; ++ramp) {
    // Ramp 1 gives 128 + 32 = 160, which is kCyan, so the three named bases must stay 32 apart.
    const int base = kViolet + 32 * ramp;
    // Each stored colour lands twice, i from the front and i from the back. In ramp 0, i = 15
    // fills 143 and 144, so the peak is two colours wide.
    for (int i = 0; i < 16; ++i) {
      set(base + i, kRampHalves[static_cast<std::size_t>(ramp)][static_cast<std::size_t>(i)]);
      set(base + 31 - i, kRampHalves[static_cast<std::size_t>(ramp)][static_cast<std::size_t>(i)]);
    }
  }
  set(255, {63, 63, 63});
  return p;
}

}  // namespace

const frame::vga::DacPalette& pillar_palette() {
  static const frame::vga::DacPalette palette = make_pillar_palette();
  return palette;
}

}  // namespace pillar_field
