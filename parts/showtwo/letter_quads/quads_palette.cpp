/*
 * Builds the fade's target palette in two steps: the stored colours fill the upper half, then the
 * lower half is computed from them, so the order matters.
 */
#include "parts/showtwo/letter_quads/quads_palette.h"

#include <algorithm>

#include "assets/quads_picture/quads_picture.h"

namespace letter_quads {

frame::vga::DacPalette stored_target_palette() {
  frame::vga::DacPalette p{};
  const auto colours = assets::quads_picture::make_quads_colours();
  std::copy(colours.begin(), colours.end(), p.begin() + 3 * 128);
  return p;
}

void make_grey_half(frame::vga::DacPalette& target) {
  for (std::size_t i = 0; i < 128; ++i) {
    const std::size_t twin = 3 * (i + 128);
    const int s = target[twin] + target[twin + 1] + target[twin + 2];
    const auto g = static_cast<std::uint8_t>(std::min(s / 3 + 5, 63));
    // Levels 30, 20, 10 give 20 + 5 = 25; full white gives 68, held to 63.
    target[3 * i] = target[3 * i + 1] = target[3 * i + 2] = g;
  }
}

}  // namespace letter_quads
